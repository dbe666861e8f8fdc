#pragma once

#include <opencv2/dnn.hpp>

#include <cstddef>
#include <optional>
#include <thread>
#include <vector>

namespace glyphscan {

// Runs `work` on the first of `nets` on this thread and on the next `helpers` of them on threads
// of their own, each given its network (loaded by `work` when it needs one), and waits for all.
// Whether every run of `work` succeeded. The caller makes sure `helpers` < nets.size().
template <typename Work>
bool onNetworksSideBySide(std::vector<std::optional<cv::dnn::Net>>& nets, std::size_t helpers,
                          const Work& work) {
    std::vector<char> helped(helpers, 1);
    std::vector<std::thread> threads;
    threads.reserve(helpers);
    for (std::size_t helper = 0; helper < helpers; ++helper) {
        threads.emplace_back(
            [&work, &net = nets[helper + 1], &done = helped[helper]] { done = work(net) ? 1 : 0; });
    }
    bool succeeded = work(nets.front());
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const char done : helped) {
        succeeded = succeeded && done != 0;
    }
    return succeeded;
}

}  // namespace glyphscan
