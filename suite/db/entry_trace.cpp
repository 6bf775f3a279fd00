#include "suite/db/entry_trace.h"

#include <deque>
#include <mutex>

#include "suite/db/engine.h"
#include "suite/db/stored_procedures.h"

namespace orv::db {
namespace {

struct Waiting {
    std::mutex mutex;
    std::deque<std::string> texts;
};

Waiting& waiting() {
    static Waiting w;
    return w;
}

// A refusal the trace could not take is not kept for ever: the oldest go first.
constexpr size_t kMostWaiting = 1000;

}  // namespace

std::string entryText(std::string_view text) {
    if (text.find(" [SQL: ") == std::string_view::npos) return std::string(text);
    const std::string_view shown = reportedText(text);
    Waiting& w = waiting();
    std::lock_guard lock(w.mutex);
    w.texts.emplace_back(text);
    if (w.texts.size() > kMostWaiting) w.texts.pop_front();
    return std::string(shown);
}

void writeWaitingTraces(Connection& c) noexcept {
    try {
        if (c.inTransaction() || c.readOnly()) return;
        std::deque<std::string> texts;
        {
            Waiting& w = waiting();
            std::lock_guard lock(w.mutex);
            texts.swap(w.texts);
        }
        for (const std::string& t : texts) {
            try {
                writeTrace(c, t);
            } catch (...) {  // the line is lost, not the work
            }
        }
    } catch (...) {
    }
}

}  // namespace orv::db
