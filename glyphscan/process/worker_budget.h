#pragma once

#include <cstddef>

namespace glyphscan {

// When an adapter that reads a batch on several workers starts more than one.
enum class WorkerStart {
    // Only as many as the process can afford (affordableWorkers).
    whenWorthIt,
    // Every worker there is, up to one per item (for tests of a batch's order).
    always,
};

// What deciding how many workers read a batch knows, all measured in this run: each worker
// loads its own copy of a model before its first item.
struct WorkerCosts {
    int helpersReady = 1;  // workers, the first included, that hold the model already
    int most = 1;          // workers there are, at most one per item left and the first
    std::size_t itemsLeft = 0;
    double itemSeconds = 0.0;     // processor time of one item, the model loaded
    double loadSeconds = 0.0;     // processor time of loading the model
    double processSeconds = 0.0;  // processor time of the whole process so far
    // The resident memory the first copy of the model took as it loaded (0: not known), and
    // the process's resident memory now.
    std::size_t loadBytes = 0;
    std::size_t residentBytes = 0;
};

// Workers that have to load the model are started only while their loads stay within a tenth
// of the picture's processor time (the process's so far and the items left at the first
// item's pace) and their copies within a quarter of the process's resident memory. Workers
// that hold the model already start for free.
int affordableWorkers(const WorkerCosts& costs);

// The processor time the calling thread, and the whole process, have used, in seconds.
double threadSeconds();
double processSeconds();

// The process's resident memory now, in bytes (0 where it cannot be read).
std::size_t residentBytes();

}  // namespace glyphscan
