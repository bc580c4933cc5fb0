#pragma once

#include <QString>
#include <string>

// Command-line arguments as text without losing the bytes of a path that is
// not UTF-8: each such byte becomes the lone surrogate U+DC80 + (byte - 0x80),
// which no valid UTF-8 yields, and pathBytes gives the original bytes back.

QString argumentFromBytes(const char* bytes);
// The bytes of an argument read by argumentFromBytes (UTF-8 for other text).
std::string pathBytes(const QString& argument);
