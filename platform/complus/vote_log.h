// The vote log: every activation, vote and deactivation on this thread, in
// order, for tests to read. A thread records only after it asked to
// (clearVoteLog) and until it stops, so a host that never asks keeps nothing
// however long it runs. An entry names the object (its identity and ProgID)
// and the context the event happened in; votes cast into a default object
// context carry no object, as that context does not know it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv::complus {

enum class VoteEvent { Activate, SetComplete, SetAbort, EnableCommit, DisableCommit, Deactivate };

struct VoteRecord {
    const void* object = nullptr;   // identity (IUnknown) of the object, null in a default context
    std::string progId;             // the object's ProgID when it declares one
    VoteEvent event{};
    const void* context = nullptr;  // identity of the context
    bool defaultContext = false;    // cast into a default object context
};

std::string_view voteEventName(VoteEvent e) noexcept;  // "Activate", "SetComplete", ...

// This thread's entries since it last cleared its log, oldest first.
const std::vector<VoteRecord>& voteLog() noexcept;
// Empties this thread's log and records from now on.
void clearVoteLog() noexcept;
// Stops recording on this thread and frees its log.
void stopVoteLog() noexcept;
// Whether this thread records: callers skip building an entry otherwise.
bool recordingVotes() noexcept;
void recordVote(VoteRecord record);

}  // namespace orv::complus
