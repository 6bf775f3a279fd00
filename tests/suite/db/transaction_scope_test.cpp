// The transaction guard over the real database service on both engines: what
// a scope begun here leaves behind on each way out, with its votes, and a
// joined scope that leaves the caller's transaction to the caller.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/com/com_error.h"
#include "platform/com/dispatch.h"
#include "suite/interfaces/connection.h"
#include "suite/interfaces/transaction_scope.h"
#include "tests/support/db_fixture.h"

namespace orv::test {
namespace {

class TransactionScopeTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"CO_VETTORI"});
        service_ = newService();
        db_ = service_.asObject<IclsDB>();
        tr_ = newTransaction();
    }
    TransactionScope scope(bool joined) {
        return TransactionScope(*db_, tr_, joined, [this] { ++aborts_; });
    }
    void insert(const char* code) {
        db_->EseguiSQL(tr_, "INSERT INTO CO_VETTORI (cod_vettore) VALUES (?)", Variant(SafeArray::of({Variant(code)})));
    }
    int32_t rows() { return scalar("SELECT COUNT(*) FROM CO_VETTORI").asLong(); }
    // Whether a transaction is open on the transaction object: a savepoint can be set.
    bool inTransaction() {
        if (!db_->Savepoint(tr_, "probe")) return false;
        db_->EndSavepoint(tr_, "probe", true);
        return true;
    }

    Variant service_, tr_;
    Ref<IclsDB> db_;
    int aborts_ = 0;
};

TEST_P(TransactionScopeTest, AnOwnScopeKeepsItsRowsOnlyWhenCommitted) {
    struct Case {
        const char* name;
        bool commit;
        bool raise;
        int32_t rows;
        int aborts;
    };
    for (const Case& c : {Case{"committed", true, false, 1, 0}, Case{"left by an exception", false, true, 0, 1},
                          Case{"left without commit", false, false, 0, 1}}) {
        SCOPED_TRACE(c.name);
        raw().execute("DELETE FROM CO_VETTORI", std::vector<Variant>{});
        aborts_ = 0;
        ConnectionScope cn(*db_, tr_);
        try {
            TransactionScope tx = scope(false);
            EXPECT_TRUE(tx.owned());
            insert("V1");
            if (c.raise) throw std::runtime_error("step failed");
            if (c.commit) tx.commit();
        } catch (const std::runtime_error&) {
        }
        EXPECT_FALSE(inTransaction());
        cn.close();
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(aborts_, c.aborts);
    }
}

TEST_P(TransactionScopeTest, ARefusedCommitLeavesTheScopeToRollBackAndVoteAbort) {
    ConnectionScope cn(*db_, tr_);
    {
        TransactionScope tx = scope(false);
        insert("V1");
        db_->TerminaTransazione(tr_, false);  // ended behind the scope: its commit is refused
        EXPECT_THROW(tx.commit(), ComError);
        EXPECT_TRUE(tx.owned());
        EXPECT_EQ(aborts_, 0);
    }
    EXPECT_EQ(aborts_, 1);
    EXPECT_EQ(rows(), 0);
}

TEST_P(TransactionScopeTest, AJoinedScopeLeavesTheCallersTransactionOpenAndVotesNothing) {
    ConnectionScope cn(*db_, tr_);
    db_->IniziaTransazione(tr_);
    {
        TransactionScope tx = scope(true);
        EXPECT_FALSE(tx.owned());
        insert("V1");
        tx.commit();
    }
    {
        TransactionScope left = scope(true);
        insert("V2");
    }
    EXPECT_EQ(aborts_, 0);
    EXPECT_TRUE(inTransaction());
    db_->TerminaTransazione(tr_, false);  // the caller's rollback takes both rows away
    cn.close();
    EXPECT_EQ(rows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, TransactionScopeTest, ::testing::Values(Engine::SQLite, Engine::PostgreSQL),
                         engineName);

}  // namespace
}  // namespace orv::test
