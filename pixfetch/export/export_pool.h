#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>

namespace pixfetch {

// Keeps the working bytes of the pictures in flight within a budget. Pictures are admitted in
// the order of their tickets (0, 1, 2, ...), and every ticket must be admitted once; a picture
// larger than the whole budget is admitted when nothing else is in flight, so every picture
// gets its turn.
class ExportMemoryGate {
  public:
    explicit ExportMemoryGate(std::size_t budget) : budget_(budget) {}

    // Held while the picture's bytes are in use; leaving gives them back.
    class Admission {
      public:
        Admission(ExportMemoryGate& gate, std::size_t bytes) : gate_(&gate), bytes_(bytes) {}
        Admission(const Admission&) = delete;
        Admission& operator=(const Admission&) = delete;
        ~Admission() { gate_->release(bytes_); }

        // The picture now holds `bytes`: less gives the rest back at once; more is taken
        // without waiting, since it is in memory already (admit pictures with their most).
        void resize(std::size_t bytes);

      private:
        ExportMemoryGate* gate_;
        std::size_t bytes_;
    };

    // Waits for the ticket's turn and for room.
    [[nodiscard]] Admission admit(int ticket, std::size_t bytes);

  private:
    void release(std::size_t bytes);

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::size_t budget_;
    std::size_t inUse_ = 0;
    int nextTicket_ = 0;
};

// Runs job(0) ... job(count - 1), each once, on up to `workers` threads, which take the indices
// in increasing order; the calling thread waits until every job has returned. Jobs must not
// throw. With one worker, or when no thread can be started, the calling thread runs the jobs
// itself.
void runOnWorkers(int count, int workers, const std::function<void(int)>& job);

}  // namespace pixfetch
