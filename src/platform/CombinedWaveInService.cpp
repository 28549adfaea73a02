/*
 * Joins several wave-in services into one id space. Ids run through the services in the order they
 * were added, and each service takes as many ids as its NumDevs reports at the time of the call.
 * Locate turns a combined id into a service and a local id, and the per-device methods forward
 * through it. WaveMapper goes to the first service that has any device.
 */
#include "platform/CombinedWaveInService.h"

int TCombinedWaveInService::NumDevs() {
    int n = 0;
    for (auto* s : FServices)
        n += s->NumDevs();
    return n;
}

// Example: with services of 2 and 3 devices, id 3 passes the first (3 - 2 = 1) and gives the
// second service with id 1. Id 5 passes both and gives nullptr.
TWaveInService* TCombinedWaveInService::Locate(int& id) {
    if (id < 0) return nullptr;
    for (auto* s : FServices) {
        int n = s->NumDevs();
        if (id < n) return s;
        id -= n;
    }
    return nullptr;
}

std::string TCombinedWaveInService::ProductName(int id) {
    TWaveInService* s = Locate(id);
    return s ? s->ProductName(id) : std::string();
}

int TCombinedWaveInService::Open(std::unique_ptr<TWaveIn>& out, int id, const TDeviceFormat& format,
                                 TPoster& poster, TWaveInNotify notify) {
    out.reset();
    if (id == WaveMapper) {
        for (auto* s : FServices)
            if (s->NumDevs() > 0)
                return s->Open(out, WaveMapper, format, poster, std::move(notify));
        return wrNoDriver;
    }
    TWaveInService* s = Locate(id);
    if (!s) return wrBadDeviceId;
    return s->Open(out, id, format, poster, std::move(notify));
}

int TCombinedWaveInService::DefaultDevice() {
    int offset = 0;
    for (auto* s : FServices) {
        if (s->NumDevs() > 0) {
            const int d = s->DefaultDevice();
            // A negative default from that service gives -1, not an offset id.
            return d < 0 ? -1 : offset + d;
        }
        offset += s->NumDevs();
    }
    return -1;
}

bool TCombinedWaveInService::IsSimulated(int id) {
    // WaveMapper becomes the combined default. When there is none this is -1, which Locate
    // refuses.
    if (id == WaveMapper) id = DefaultDevice();
    TWaveInService* s = Locate(id);
    return s && s->IsSimulated(id);
}

int TCombinedWaveInService::InputChannels(int id) {
    if (id == WaveMapper) id = DefaultDevice();
    TWaveInService* s = Locate(id);
    return s ? s->InputChannels(id) : 0;
}

void TCombinedWaveInService::Refresh() {
    for (auto* s : FServices)
        s->Refresh();
}
