// The vote log records only on a thread that asked for it: a long-running
// host that never asks keeps nothing, however many votes it casts.
#include <gtest/gtest.h>

#include <thread>

#include "platform/com/class_registry.h"
#include "platform/complus/object_context.h"
#include "platform/complus/vote_log.h"

namespace orv::complus {
namespace {

void castVotes(int n) {
    auto context = require<ObjectContext>(CreateObjectByClsid(kDefaultContextClsid));
    for (int i = 0; i < n; ++i) i % 2 ? context->SetComplete() : context->SetAbort();
}

TEST(VoteLog, AThreadThatNeverAskedKeepsNothingHoweverManyVotesItCasts) {
    size_t kept = 1;
    bool recording = true;
    std::thread host([&] {
        castVotes(20000);
        kept = voteLog().size();
        recording = recordingVotes();
    });
    host.join();
    EXPECT_FALSE(recording);
    EXPECT_EQ(kept, 0u);
}

TEST(VoteLog, ClearingStartsRecordingAndStoppingEndsItAndFreesTheLog) {
    clearVoteLog();
    castVotes(3);
    ASSERT_EQ(voteLog().size(), 3u);
    EXPECT_EQ(voteLog()[0].event, VoteEvent::SetAbort);
    EXPECT_TRUE(voteLog()[0].defaultContext);
    stopVoteLog();
    castVotes(5);
    EXPECT_TRUE(voteLog().empty());
    EXPECT_EQ(voteLog().capacity(), 0u);
    clearVoteLog();
    castVotes(1);
    EXPECT_EQ(voteLog().size(), 1u);
    stopVoteLog();
}

}  // namespace
}  // namespace orv::complus
