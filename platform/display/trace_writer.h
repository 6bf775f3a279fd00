// The display server's trace: every line it writes, its own and the desk's,
// goes through one writer thread, so that no page waits for a trace line (a
// locked database holds up only the writer). A line is made valid UTF-8 and
// cut to its bound as it is handed over, and counted against the per-minute
// limit as it is written: the limit holds for the lines written, whatever
// waited before. Lines beyond the writer's queue are dropped and counted;
// each count is written with a later line, or at the end.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace orv::display {

// The bytes of `s` as valid UTF-8: each byte that starts no well-formed
// sequence becomes U+FFFD.
std::string validUtf8(std::string_view s);
// At most `limit` bytes of a text, cut on a character boundary, with its length when cut.
std::string cut(std::string_view s, size_t limit);
// A whole line as it is stored: valid UTF-8, and when longer than `limit`
// bytes cut so that it holds `limit` bytes with the mark of the cut.
std::string storedLine(std::string_view line, size_t limit);

class TraceWriter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Out = std::function<void(const std::string&)>;
    // Lines waiting for the writer, at most.
    static constexpr size_t kQueued = 1024;

    TraceWriter(size_t tracedLine, int perMinute, Clock clock, Out out);
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Any thread; never waits for the writing.
    void push(std::string_view line);
    // Writes what waits and the counts of the lines left out, then ends the writer.
    void finish();

private:
    void loop();
    // The lines to write for `line`, the counts first: none over the limit.
    std::vector<std::string> admit(std::string line);
    std::optional<std::string> restOfMinute();

    const size_t tracedLine_;
    const int perMinute_;
    Clock clock_;
    Out out_;
    std::mutex m_;
    std::condition_variable cv_;
    std::deque<std::string> queue_;
    long dropped_ = 0;  // lines the queue had no room for
    bool finishing_ = false;
    // The writer's own: the minute and its count.
    std::chrono::steady_clock::time_point minute_{};
    bool started_ = false;
    int written_ = 0;
    long left_ = 0;
    std::thread thread_;
};

}  // namespace orv::display
