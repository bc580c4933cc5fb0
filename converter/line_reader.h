#pragma once

#include <cstdio>
#include <cstring>
#include <memory>

// Splits a stream into the pieces that a 999-byte line buffer would give:
// a line up to its line feed (kept), or 998 bytes of a longer line.
class LineReader {
  public:
    static constexpr size_t kMaxPiece = 998;

    explicit LineReader(FILE* stream)
        : stream_(stream), buffer_(std::make_unique_for_overwrite<char[]>(kBufferSize)) {}

    // The next piece, NUL-terminated, with its length; null at the end.
    const char* next(size_t& length) {
        for (;;) {
            size_t available = end_ - begin_;
            size_t limit = available < kMaxPiece ? available : kMaxPiece;
            const char* start = buffer_.get() + begin_;
            const void* lf = std::memchr(start, '\n', limit);
            size_t n = 0;
            if (lf != nullptr) {
                n = static_cast<size_t>(static_cast<const char*>(lf) - start) + 1;
            } else if (available >= kMaxPiece) {
                n = kMaxPiece;
            } else if (eof_) {
                if (available == 0)
                    return nullptr;
                n = available;
            } else {
                refill();
                continue;
            }
            std::memcpy(line_, start, n);
            line_[n] = '\0';
            begin_ += n;
            length = n;
            return line_;
        }
    }

    // Whether the stream stopped on a read error (a folder, an I/O error)
    // rather than at its end.
    bool failed() const { return failed_; }

  private:
    static constexpr size_t kBufferSize = (1 << 20) + kMaxPiece;

    void refill() {
        size_t available = end_ - begin_;
        std::memmove(buffer_.get(), buffer_.get() + begin_, available);
        begin_ = 0;
        end_ = available;
        size_t got = std::fread(buffer_.get() + end_, 1, kBufferSize - end_, stream_);
        if (got == 0) {
            eof_ = true;
            failed_ = std::ferror(stream_) != 0;
        }
        end_ += got;
    }

    FILE* stream_;
    std::unique_ptr<char[]> buffer_;
    size_t begin_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool failed_ = false;
    char line_[kMaxPiece + 1];
};
