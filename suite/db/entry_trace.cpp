#include "suite/db/entry_trace.h"

#include <algorithm>
#include <deque>
#include <mutex>

#include "suite/db/engine.h"
#include "suite/db/stored_procedures.h"

namespace orv::db {
namespace {

constexpr std::string_view kStatement = " [SQL: ";

struct Noted {
    std::string text;
    TraceOrigin origin;
};

struct Waiting {
    std::mutex mutex;
    std::deque<Noted> noted;    // refusals handed out, not yet shown by an entry
    std::deque<Noted> waiting;  // the whole texts of refusals shown, by database
};

Waiting& waiting() {
    static Waiting w;
    return w;
}

// A refusal the trace could not take is not kept for ever: the oldest go
// first. A refusal no entry showed is forgotten sooner.
constexpr size_t kMostWaiting = 1000;
constexpr size_t kMostNoted = 256;

}  // namespace

void noteRefusal(std::string_view text, TraceOrigin origin) {
    if (text.find(kStatement) == std::string_view::npos) return;
    Waiting& w = waiting();
    std::lock_guard lock(w.mutex);
    w.noted.push_back(Noted{std::string(text), std::move(origin)});
    if (w.noted.size() > kMostNoted) w.noted.pop_front();
}

std::string entryText(std::string_view text) {
    if (text.find(kStatement) == std::string_view::npos) return std::string(text);
    Waiting& w = waiting();
    std::lock_guard lock(w.mutex);
    // The latest note of the same text tells where it came from; it is spent.
    Noted line{std::string(text), TraceOrigin{}};
    const auto note = std::find_if(w.noted.rbegin(), w.noted.rend(), [&](const Noted& n) { return n.text == text; });
    if (note != w.noted.rend()) {
        line.origin = std::move(note->origin);
        w.noted.erase(std::next(note).base());
    } else {
        line.origin.database = databaseSetting();
    }
    w.waiting.push_back(std::move(line));
    if (w.waiting.size() > kMostWaiting) w.waiting.pop_front();
    return std::string(reportedText(text));
}

void writeWaitingTraces(Connection& c) noexcept {
    try {
        if (c.inTransaction() || c.readOnly()) return;
        std::deque<Noted> mine;
        {
            Waiting& w = waiting();
            std::lock_guard lock(w.mutex);
            const auto others = std::stable_partition(w.waiting.begin(), w.waiting.end(), [&](const Noted& n) {
                return n.origin.database != c.setting();
            });
            std::move(others, w.waiting.end(), std::back_inserter(mine));
            w.waiting.erase(others, w.waiting.end());
        }
        for (const Noted& n : mine) {
            try {
                writeTrace(c, n.origin.road.empty() ? n.text : n.origin.road + ": " + n.text);
            } catch (...) {  // the line is lost, not the work
            }
        }
    } catch (...) {
    }
}

}  // namespace orv::db
