#pragma once

#include <functional>
#include <string>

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
