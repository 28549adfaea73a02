#include "measure/TestAcquisition.h"

#include "measure/MeasureSession.h"
#include "measure/ModalTest.h"

void TTestAcquisition::SetCurrent(int node) {
    const bool recording = FSession.Recording();
    const int rate =
        FTest.Setup().SampleRate > 0 ? FTest.Setup().SampleRate : FSession.SamplesPerSec();
    FTest.Configure(FSession, node, rate);
    FCurrent = node;
    if (OnCurrentChanged) OnCurrentChanged(node);
    if (recording) FSession.Start();
}

int TTestAcquisition::Update() {
    if (FCurrent == 0 || int(FSession.AverageCount()) < FTest.Setup().HitsPerPoint) return 0;
    const int saved = FCurrent;
    FTest.SavePoint(saved, FSession, "");
    if (FAutoAdvance) {
        const int next = FTest.NextUnmeasured(saved);
        if (next != 0) SetCurrent(next);
    }
    return saved;
}
