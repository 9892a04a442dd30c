#pragma once

// Shared pieces of the fuzz targets: the input as a file in a folder of the process's own, and
// the fatal helper's ending turned into an exception so that a refusal does not end the run.

#include <cstddef>
#include <cstdint>
#include <string>

// Thrown by the fatal hook: the reader refused the input the defined way.
struct FatalRefusal {
    int exitCode;
};

// Installs the throwing fatal hook (once).
void fuzzInstallFatalHook();

// The folder of this process's files, created on first use.
const std::string& fuzzDir();

// Writes size bytes to name inside fuzzDir() and returns the path.
std::string fuzzWriteFile(const char* name, const std::uint8_t* data, std::size_t size);
std::string fuzzWriteFile(const char* name, const std::string& text);

// Descriptors left open on files of fuzzDir() or on unnamed temporary files: closed after a
// refusal (the process would have ended), a fault (abort with a message) otherwise.
void fuzzCheckFds(bool refused);

// Runs the reader; a refusal through the fatal helper ends it the defined way.
template <class F>
void fuzzRun(F&& reader)
{
    bool refused = false;
    try {
        reader();
    } catch (const FatalRefusal&) {
        refused = true;
    }
    fuzzCheckFds(refused);
}

// Splits the input at the first "\n====\n" (two files in one input); second is empty without one.
void fuzzSplit(const std::uint8_t* data, std::size_t size, std::string* first, std::string* second);
