#include "vote_log.h"

#include <array>

namespace orv::complus {

namespace {

thread_local std::vector<VoteRecord> tLog;
thread_local bool tRecording = false;

constexpr std::array<std::string_view, 6> kNames{"Activate",     "SetComplete",   "SetAbort",
                                                 "EnableCommit", "DisableCommit", "Deactivate"};

}  // namespace

std::string_view voteEventName(VoteEvent e) noexcept { return kNames[static_cast<size_t>(e)]; }

const std::vector<VoteRecord>& voteLog() noexcept { return tLog; }

void clearVoteLog() noexcept {
    tLog.clear();
    tRecording = true;
}

void stopVoteLog() noexcept {
    tRecording = false;
    std::vector<VoteRecord>().swap(tLog);
}

bool recordingVotes() noexcept { return tRecording; }

void recordVote(VoteRecord record) {
    if (tRecording) tLog.push_back(std::move(record));
}

}  // namespace orv::complus
