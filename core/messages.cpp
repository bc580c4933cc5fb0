/*
 * Sends each message or debug line to the innermost capture of the calling thread, else to the
 * installed sink, else to standard error. Captures belong to one thread, but the sinks are shared
 * by all and have no lock, so they are to be installed while no other thread reports.
 */
#include "core/messages.h"

#include <cstdio>

namespace {
MessageSink& messageSink() {
    static MessageSink sink;
    return sink;
}
DebugSink& debugSink() {
    static DebugSink sink;
    return sink;
}
thread_local MessageCapture* capture = nullptr;
}  // namespace

MessageCapture::MessageCapture() : previous_(capture) {
    capture = this;
}

// Puts the enclosing capture back, so captures must end in the reverse order of their creation, on
// the thread that made them.
MessageCapture::~MessageCapture() {
    capture = previous_;
}

// A capture active on this thread takes the entries in again. Its own `entries` must not be passed
// here, as the loop would grow the vector it walks.
void replayMessages(const std::vector<MessageCapture::Entry>& entries) {
    for (const MessageCapture::Entry& entry : entries) {
        if (entry.debug)
            debugOutput(entry.text);
        else
            showMessage(entry.caption, entry.text);
    }
}

MessageSink setMessageSink(MessageSink sink) {
    MessageSink old = std::move(messageSink());
    messageSink() = std::move(sink);
    return old;
}

DebugSink setDebugSink(DebugSink sink) {
    DebugSink old = std::move(debugSink());
    debugSink() = std::move(sink);
    return old;
}

void showMessage(const std::string& caption, const std::string& text) {
    if (capture != nullptr) {
        capture->entries.push_back({false, caption, text});
        return;
    }
    if (messageSink()) {
        messageSink()(caption, text);
        return;
    }
    if (caption.empty())
        std::fprintf(stderr, "%s\n", text.c_str());  // no caption: the text alone
    else
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}

void debugOutput(const std::string& text) {
    if (capture != nullptr) {
        capture->entries.push_back({true, std::string(), text});
        return;
    }
    if (debugSink()) {
        debugSink()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}
