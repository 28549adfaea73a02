#pragma once
// Work shared out over the processor's cores.

#include <Eigen/Core>
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

// Calls job(0..count-1), the indices taken in turn by up to as many threads
// as the processor has cores; the first exception a job throws is thrown
// here once all have stopped.
template <class Job> inline void ForEachShared(std::size_t count, const Job& job) {
    // Eigen sets its cache sizes in statics on first use: before any
    // second thread can.
    Eigen::initParallel();
    const std::size_t threads =
        std::min<std::size_t>(count, std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::atomic<bool> failed{false};
    const auto work = [&] {
        for (std::size_t k; !failed && (k = next++) < count;) {
            try {
                job(k);
            } catch (...) {
                if (!failed.exchange(true)) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> helpers;
    for (std::size_t t = 1; t < threads; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no thread to be had: the ones there do it all
        }
    }
    work();
    for (std::thread& t : helpers)
        t.join();
    if (failure) std::rethrow_exception(failure);
}

