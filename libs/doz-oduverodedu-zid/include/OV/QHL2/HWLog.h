#pragma once

// The hardware library's own log facility: printf-style lines with a level and a channel name, written to an
// optional stream, to the debugger output when a debugger is attached, and, in processes that registered an event
// source, to the system log.
//
// Levels: 1 detail, 2 warning, 3 error. A message of level L is produced when the threshold is at most L; a detail
// message also needs its channel in the enabled set. Callers test with isLogEnabled before formatting anything;
// logPrint itself does not filter. Every format begins with "%s: " and takes the channel name first.
//
// The threshold, the stream slots and the channel set are set up at start-up before other threads run.

#include "platform/files/FileStream.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace OV::QHL2 {

enum LogLevel : int {
    kLogDetail = 1,
    kLogWarning = 2,
    kLogError = 3,
};

// Formats into 1024 bytes (longer texts are cut to 1023 characters) and writes the line to the stream slot of the
// current threshold (under the log mutex, flushed), to the debugger output when a debugger is attached, and, when
// no stream took it, warnings and errors to the registered event source.
void logPrint(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Mode 0 empties both stream slots, 1 puts standard error into both, 2 puts the given stream into both; other modes
// change nothing. The stream is not owned.
void setLogOutput(int mode, std::FILE* stream = nullptr);

// The threshold becomes the level, capped at 4 (4 produces nothing).
void setLogLevel(unsigned level);
uint8_t logLevel();

// Adds the library's channel names to the enabled set: "DFUDevice", "Debug", "FX2Device", "HIDDevice", "IPC",
// "MIDIParser", "OVUCDevice", "Subscription", "USBBulkDevice", "USBDevice".
void initLogChannels();
bool isLogChannelEnabled(std::string_view channel);

// Whether a message of this level and channel is produced: threshold at most level, and for details the channel
// enabled.
bool isLogEnabled(int level, std::string_view channel);

// Services register an event source so that warnings and errors reach the system log when no stream is set.
void registerLogEventSource(const std::string& name);
void deregisterLogEventSource();

// The editor's set-up of the facility, done once at start-up before other threads run: when the product setting
// "EnableIPCTrace" is set (user key first, then the machine keys), opens "Assignery.log" in the per-user log folder
// (folder 0700, file 0600, truncated, never through a link) as the log stream at threshold 1. Always enables the
// channels. The file stays open until the object is destroyed, which empties the stream slots again.
class EditorIPCLog {
public:
    static std::unique_ptr<EditorIPCLog> setUp();
    ~EditorIPCLog();
    EditorIPCLog(const EditorIPCLog&) = delete;
    EditorIPCLog& operator=(const EditorIPCLog&) = delete;

    // The open log file, or null when tracing is off or the file could not be opened.
    std::FILE* file() const { return m_file.get(); }

private:
    explicit EditorIPCLog(Platform::FileStream file) : m_file(std::move(file)) {}
    Platform::FileStream m_file;
};

} // namespace OV::QHL2
