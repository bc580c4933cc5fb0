#pragma once

#include <functional>
#include <string>
#include <vector>

// The two channels through which core code reports to a person: a message box
// (caption and text, one OK button, no owner window) and the debug output.
// Programs install their own sinks; the defaults write to standard error.

using MessageSink = std::function<void(const std::string& caption, const std::string& text)>;
using DebugSink = std::function<void(const std::string& text)>;

// Installs a sink and returns the previous one; an empty function restores the default.
MessageSink setMessageSink(MessageSink sink);
DebugSink setDebugSink(DebugSink sink);

void showMessage(const std::string& caption, const std::string& text);
void debugOutput(const std::string& text);

// While one lives, the messages and debug lines of its own thread are kept in
// it instead of reaching the sinks, so that work on another thread can hand
// them to the thread that shows them. Captures nest; the inner one keeps.
class MessageCapture {
  public:
    struct Entry {
        bool debug = false;  // a debug line (text only) rather than a message
        std::string caption;
        std::string text;
    };

    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    std::vector<Entry> entries;

  private:
    MessageCapture* previous_;
};

// Passes captured entries on to this thread's sinks, in order.
void replayMessages(const std::vector<MessageCapture::Entry>& entries);
