/*
 * Cleans and shortens trace lines on the caller's thread, then hands them over a bounded queue to
 * one writer thread that passes them to out_. The mutex guards the queue, the dropped count and
 * the finishing flag. The minute's counters belong to the writer thread alone and need no lock.
 * finish() lets the queue drain before it joins the thread.
 */
#include "platform/display/trace_writer.h"

#include <iostream>
#include <utility>
#include <vector>

namespace orv::display {

std::string validUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const auto b = [&](size_t k) { return static_cast<unsigned char>(s[i + k]); };
        const unsigned char c = b(0);
        // The lead byte gives the length. Continuation bytes, C0, C1 and anything above F4 start
        // no valid sequence and give 0.
        size_t n = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
        // The length is checked before b(k) reads ahead, so a sequence cut off by the end of the
        // text is never read past it.
        bool ok = n > 0 && i + n <= s.size();
        for (size_t k = 1; ok && k < n; ++k) ok = (b(k) & 0xC0) == 0x80;
        // No overlong form, no surrogate, nothing past U+10FFFF.
        if (ok && n == 3) ok = !(c == 0xE0 && b(1) < 0xA0) && !(c == 0xED && b(1) >= 0xA0);
        if (ok && n == 4) ok = !(c == 0xF0 && b(1) < 0x90) && !(c == 0xF4 && b(1) >= 0x90);
        if (!ok) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so a good character after a bad byte survives: C3 41 gives
            // U+FFFD and then A.
            ++i;
            continue;
        }
        out.append(s.substr(i, n));
        i += n;
    }
    return out;
}

namespace {
// The longest start of `s` within `n` bytes that ends on a character boundary.
size_t boundary(std::string_view s, size_t n) {
    while (n > 0 && n < s.size() && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    return n;
}
std::string cutMark(size_t size) { return "… (" + std::to_string(size) + " bytes)"; }
}  // namespace

// The limit bounds the text that is kept; the mark comes on top of it, unlike in storedLine.
std::string cut(std::string_view s, size_t limit) {
    if (s.size() <= limit) return std::string(s);
    return std::string(s.substr(0, boundary(s, limit))) + cutMark(s.size());
}

std::string storedLine(std::string_view line, size_t limit) {
    // The length is measured after cleaning, because one bad byte grows to the three bytes of
    // U+FFFD.
    const std::string valid = validUtf8(line);
    if (valid.size() <= limit) return valid;
    const std::string mark = cutMark(valid.size());
    // With a limit of 300 and 1000 valid bytes the mark takes 16 bytes, so at most 284 bytes of
    // text remain before it.
    const size_t room = limit > mark.size() ? limit - mark.size() : 0;
    return valid.substr(0, boundary(valid, room)) + mark;
}

// thread_ is the last member declared, so the queue, mutex and counters exist before loop() starts
// to use them.
TraceWriter::TraceWriter(size_t tracedLine, int perMinute, Clock clock, Out out)
    : tracedLine_(tracedLine), perMinute_(perMinute), clock_(std::move(clock)), out_(std::move(out)),
      thread_([this] { loop(); }) {}

TraceWriter::~TraceWriter() { finish(); }

void TraceWriter::push(std::string_view line) {
    std::string stored = storedLine(line, tracedLine_);
    {
        std::lock_guard lock(m_);
        if (finishing_) return;
        // When the queue is full the new line is the one given up; those already waiting keep
        // their place.
        if (queue_.size() >= kQueued) {
            ++dropped_;
            return;
        }
        queue_.push_back(std::move(stored));
    }
    cv_.notify_one();
}

void TraceWriter::finish() {
    {
        std::lock_guard lock(m_);
        if (finishing_ && !thread_.joinable()) return;
        finishing_ = true;
    }
    cv_.notify_one();
    // The join happens outside the lock, since the writer needs the mutex to drain the queue.
    if (thread_.joinable()) thread_.join();
}

std::optional<std::string> TraceWriter::restOfMinute() {
    if (left_ == 0) return std::nullopt;
    std::string line = std::to_string(left_) + " more lines were not written to the trace (at most " +
                       std::to_string(perMinute_) + " a minute)";
    left_ = 0;
    return line;
}

std::vector<std::string> TraceWriter::admit(std::string line) {
    std::vector<std::string> out;
    const auto now = clock_();
    // A minute starts with the first line admitted after the last one ran out, not on the clock's
    // full minute. The count of lines left out goes ahead of that line and does not use up the new
    // allowance.
    if (!started_ || now - minute_ >= std::chrono::minutes(1)) {
        if (auto r = restOfMinute()) out.push_back(std::move(*r));
        minute_ = now;
        started_ = true;
        written_ = 0;
    }
    if (written_ < perMinute_) {
        ++written_;
        out.push_back(std::move(line));
    } else {
        ++left_;
    }
    return out;
}

void TraceWriter::loop() {
    auto write = [this](const std::string& line) {
        // An exception leaving the thread's function would end the process, so a failed line goes
        // to standard error and the writer carries on.
        try {
            out_(line);
        } catch (const std::exception& e) {
            std::cerr << "serve: the trace line was not written (" << e.what() << "): " << line << "\n";
        }
    };
    std::unique_lock lock(m_);
    while (true) {
        cv_.wait(lock, [this] { return finishing_ || !queue_.empty(); });
        if (queue_.empty()) break;  // finishing, nothing left
        std::string line = std::move(queue_.front());
        queue_.pop_front();
        const long dropped = std::exchange(dropped_, 0);
        // Writing happens without the lock, so push() can queue lines while out_ is slow.
        lock.unlock();
        if (dropped > 0)
            write(std::to_string(dropped) + " more lines were not written to the trace: it could not keep up "
                                            "(the database was busy)");
        for (const std::string& l : admit(std::move(line))) write(l);
        lock.lock();
    }
    const long dropped = std::exchange(dropped_, 0);
    lock.unlock();
    if (dropped > 0)
        write(std::to_string(dropped) + " more lines were not written to the trace: it could not keep up "
                                        "(the database was busy)");
    if (auto r = restOfMinute()) write(*r);
}

}  // namespace orv::display
