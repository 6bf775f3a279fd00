// The workflow-event manager on both engines, created by ProgID: record
// events are chosen by class and record state, processing events by sub-item
// and name; raising records every event of the manager's list and of the
// plug-ins' list in SY_EVENTI_SOLLEVATI with the record's reference text,
// inside the caller's transaction; a write that fails lands in the caller's
// error list.
#include "suite/interfaces/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/safe_array.h"
#include "platform/com/vb.h"
#include "tests/support/db_fixture.h"
#include "tests/support/error_of.h"

namespace orv::test {
namespace {

using events::IclsListaEventi;
using events::IclsManager;

// Upper and lower case matter only for the stored text: the lookup finds this class under another
// spelling too, but recorded rows are compared with exactly this one.
constexpr const char* kClasse = "ORVBGAnag.clsCrAnagrafiche";

// Joins the codes in list order, so one string comparison checks content, number and order at
// once. An empty list gives "".
std::string codesOf(IclsListaEventi& lista) {
    std::string s;
    for (const auto& e : lista.Eventi()) s += (s.empty() ? "" : ",") + e->Codice();
    return s;
}

class Events : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the seeding would go on without a usable database.
        if (HasFatalFailure()) return;
        createTables({"SY_EVENTI", "SY_EVENTI_SOLLEVATI", "CA_ANAGRAFICHE"});
        // stati is a bit mask of record states: 1 | 2 answers to state 1 and to state 2, but not
        // to 4 or 8. The two processing events have no class and no states; they are found by
        // sub-item and nome. ANAG_SALVATA is inserted before ANAG_NUOVA on purpose for the reader
        // to note: the tests expect the list in the opposite order, so insertion order does not
        // decide it.
        struct Row {
            const char *codice, *nome, *classe, *subvoce;
            int32_t stati;
        } rows[] = {
            {"ANAG_SALVATA", "Soggetto salvato", kClasse, "", 1 | 2},
            {"ANAG_NUOVA", "Soggetto nuovo", kClasse, "", 1},
            {"ANAG_CANCELLATA", "Soggetto cancellato", kClasse, "", 8},
            {"CLIFOR_SALVATO", "Cliente salvato", "ORVBGAnag.clsCrCliFor", "", 1 | 2 | 4},
            {"ELAB_INIZIO", "ElaborationStarted", "", "SUB_UTIL", 0},
            {"ELAB_FINE", "ElaborationCompleted", "", "SUB_UTIL", 0},
        };
        for (const Row& r : rows)
            raw().execute(
                "INSERT INTO SY_EVENTI (cod_evento, des_evento, cod_classe, cod_subvoce, num_stati) VALUES (?, ?, ?, "
                "?, ?)",
                std::vector<Variant>{Variant(r.codice), Variant(r.nome), Variant(r.classe), Variant(r.subvoce),
                                     Variant(r.stati)});
        // The key A001 is what comes back in the reference text, CA_ANAGRAFICHE|cod_anagra=A001.
        raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc) VALUES (?, ?)",
                      std::vector<Variant>{Variant("A001"), Variant("Rossi SpA")});
        tr_ = newTransaction();
        info_ = Variant(CreateObject("ORVSystem.clsInfoSystem"));
        // This user must be set before events are raised, since it is expected as the last field
        // of each recorded line.
        letProperty(info_, "CodUtente", Variant("mrossi"));
        manager_ = Variant(CreateObject(events::kManagerProgId));
        // The same object as manager_, so a test can mix typed and late-bound calls and still
        // speak to one manager.
        typed_ = require<IclsManager>(manager_.asUnknown());
    }
    // The subject as the database service reads it.
    Variant readSubject() {
        Variant db = newService();
        std::vector<Variant> args{Variant::byRef(tr_),
                                  Variant("SELECT cod_anagra, des_ragsoc FROM CA_ANAGRAFICHE WHERE cod_anagra = ?"),
                                  Variant("A001")};
        return call(db, "ApriRecordset", args);
    }
    // The raised events as "code:class:subitem:reference:info:user" lines, in order.
    std::vector<std::string> raised() {
        // The tests compare the whole vector, so the rows need a fixed order; prg_evento supplies
        // it.
        auto rows = raw().query(
            "SELECT cod_evento, cod_classe, cod_subvoce, des_riferimento, des_entita_info, cod_utente "
            "FROM SY_EVENTI_SOLLEVATI ORDER BY prg_evento",
            {});
        std::vector<std::string> out;
        while (rows->next()) {
            std::string line;
            // The separator precedes each field except the first, so an empty column still leaves
            // its colon: an event without a class starts "ELAB_FINE::SUB_UTIL".
            for (int i = 0; i < 6; ++i) line += (i ? ":" : "") + vb::CStr(rows->value(i));
            out.push_back(line);
        }
        return out;
    }
    Variant tr_, info_, manager_;
    Ref<IclsManager> typed_;
};

TEST_P(Events, RecordEventsAreChosenByClassAndState) {
    Variant rs = readSubject();
    // The state is tested against the seeded mask: 2 meets 1 | 2 and gives ANAG_SALVATA, while 4
    // meets no mask of kClasse and gives an empty list. The second row changes only the letter
    // case of the class, and the last names a class without events, which yields an empty list and
    // no error.
    struct Case {
        const char* classe;
        bool salva;
        int32_t stato;
        const char* expected;
        int32_t count;
    } cases[] = {
        {kClasse, true, 1, "ANAG_NUOVA,ANAG_SALVATA", 2},
        {"orvbganag.CLSCRANAGRAFICHE", true, 2, "ANAG_SALVATA", 1},
        {kClasse, true, 4, "", 0},
        {kClasse, false, 8, "ANAG_CANCELLATA", 1},
        {"ORVBGAnag.clsCrCliFor", true, 4, "CLIFOR_SALVATO", 1},
        {"ORVBGAnag.clsCrVettori", true, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classe) + " " + std::to_string(c.stato));
        // One recordset serves every case and both call styles, so ListaEventi has to leave it
        // usable for the next call.
        EXPECT_EQ(codesOf(*typed_->ListaEventi(tr_, info_, rs, c.classe, c.salva, c.stato)), c.expected);
        std::vector<Variant> args{Variant::byRef(tr_), Variant::byRef(info_), rs,
                                  Variant(c.classe),   Variant(c.salva),      Variant(c.stato)};
        Variant late = call(manager_, "ListaEventi", args);
        EXPECT_EQ(getProperty(late, "Conta").asLong(), c.count);
    }
}

TEST_P(Events, RaisedEventsOfBothListsAreRecordedWithTheReferenceText) {
    Variant rs = readSubject();
    std::string riferimento = typed_->RiferimentoRecord(tr_, info_, rs, kClasse);
    EXPECT_EQ(riferimento, "CA_ANAGRAFICHE|cod_anagra=A001");

    Variant lista(typed_->ListaEventi(tr_, info_, rs, kClasse, true, 1));
    Variant plugin(CreateObject(events::kListProgId));
    // The third value is the event's extra information, recorded in des_entita_info. The code has
    // no row in SY_EVENTI, yet the event is recorded all the same.
    std::vector<Variant> add{Variant("PLUGIN_AVVISO"), Variant("Dal plug-in"), Variant("extra")};
    call(plugin, "Aggiungi", add);

    Variant recordsets(SafeArray(0, 0)), tabelle(SafeArray(0, 0)), errori, warning;
    std::vector<Variant> args{Variant::byRef(tr_),    Variant::byRef(info_),      Variant(riferimento),
                              Variant(kClasse),       Variant::byRef(recordsets), Variant::byRef(tabelle),
                              Variant::byRef(lista),  Variant::byRef(plugin),     Variant::byRef(errori),
                              Variant::byRef(warning)};
    call(manager_, "SollevaEventi", args);
    EXPECT_TRUE(errori.isEmpty());
    // ends with the colon that closes the reference field. Catalogue events add ":mrossi" to it,
    // leaving the information empty; the plug-in event adds "extra:mrossi". Plug-in events follow
    // the manager's own and take the class passed to the call.
    const std::string ref = riferimento + ":";
    EXPECT_EQ(raised(),
              (std::vector<std::string>{"ANAG_NUOVA:" + std::string(kClasse) + "::" + ref + ":mrossi",
                                        "ANAG_SALVATA:" + std::string(kClasse) + "::" + ref + ":mrossi",
                                        "PLUGIN_AVVISO:" + std::string(kClasse) + "::" + ref + "extra:mrossi"}));
}

TEST_P(Events, RaisingWritesInsideTheCallersTransaction) {
    Variant db = newService();
    std::vector<Variant> trArg{Variant::byRef(tr_)};
    std::vector<Variant> openArgs{Variant::byRef(tr_), Variant("")};
    // The value ApriCn returns is handed back to ChiudiCn at the end, so it must be kept until
    // then.
    Variant modo = call(db, "ApriCn", openArgs);
    call(db, "IniziaTransazione", trArg);

    Variant lista(CreateObject(events::kListProgId));
    require<IclsListaEventi>(lista.asUnknown())->Aggiungi("ANAG_SALVATA", "", "");
    // Nothing stands for the recordsets, the tables and the plug-in list, so only the event in
    // lista is raised.
    Variant none = Variant::nothing(), errori, warning;
    typed_->SollevaEventi(tr_, info_, "CA_ANAGRAFICHE|cod_anagra=A001", kClasse, none, none, lista, none, errori,
                          warning);
    // False ends the transaction with a rollback. A row written outside it would survive and
    // appear in raised().
    std::vector<Variant> rollback{Variant::byRef(tr_), Variant(false)};
    call(db, "TerminaTransazione", rollback);
    std::vector<Variant> closeArgs{Variant::byRef(tr_), Variant::byRef(modo)};
    call(db, "ChiudiCn", closeArgs);
    EXPECT_TRUE(raised().empty());
}

TEST_P(Events, AFailedWriteGoesToTheErrorListOrRaisesWithoutOne) {
    Variant lista(CreateObject(events::kListProgId));
    require<IclsListaEventi>(lista.asUnknown())->Aggiungi(std::string(41, 'X'), "", "");  // wider than cod_evento
    Variant none = Variant::nothing(), errori, warning;
    typed_->SollevaEventi(tr_, info_, "rif", kClasse, none, none, lista, none, errori, warning);
    ASSERT_TRUE(errori.isArray());
    // The second dimension counts the errors, so equal bounds mean exactly one entry.
    EXPECT_EQ(errori.asArray().ubound(2) - errori.asArray().lbound(2), 0);
    EXPECT_TRUE(raised().empty());

    // The arguments stop at the manager's list, leaving out the error list. The same failed write
    // then has nowhere to be noted and reaches the caller as an error.
    std::vector<Variant> args{Variant::byRef(tr_),  Variant::byRef(info_), Variant("rif"), Variant(kClasse), none, none,
                              Variant::byRef(lista)};
    EXPECT_NE(errorOf([&] { call(manager_, "SollevaEventi", args); }), 0);
}

TEST_P(Events, ProcessingEventsCarryTheirEntitaInfo) {
    // The sub-item matches in lower case, and the second text is compared with the event's name,
    // not its code: ElaborationCompleted finds ELAB_FINE.
    Variant lista(typed_->ListaEventiElaborazione(tr_, info_, "sub_util", "ElaborationCompleted"));
    auto typedList = require<IclsListaEventi>(lista.asUnknown());
    ASSERT_EQ(typedList->Conta(), 1);
    EXPECT_EQ(codesOf(*typedList), "ELAB_FINE");
    EXPECT_EQ(codesOf(*typed_->ListaEventiElaborazione(tr_, info_, "SUB_UTIL", "Altro")), "");

    // Item 1 is the first event, reached late-bound as the job frame does.
    std::vector<Variant> first{Variant(int32_t{1})};
    Variant evento = getProperty(lista, "Item", first);
    // Item hands out the list's own event, so this change is seen when the list is raised: "False"
    // turns up in the recorded row.
    letProperty(evento, "EntitaInfo", Variant("False"));
    std::vector<Variant> tooFar{Variant(int32_t{2})};
    EXPECT_EQ(errorOf([&] { getProperty(lista, "Item", tooFar); }), vberr::SubscriptOutOfRange);

    Variant controlli, parametri, errori, warning;
    std::vector<Variant> args{Variant::byRef(tr_),       Variant::byRef(info_),     Variant("SUB_UTIL"),
                              Variant::byRef(controlli), Variant::byRef(parametri), Variant::byRef(lista),
                              Variant::byRef(errori),    Variant::byRef(warning)};
    call(manager_, "SollevaEventiElaborazione", args);
    // The class is empty here, and SUB_UTIL appears twice because a processing event takes its
    // sub-item as the reference text as well.
    EXPECT_EQ(raised(), std::vector<std::string>{"ELAB_FINE::SUB_UTIL:SUB_UTIL:False:mrossi"});
}

INSTANTIATE_TEST_SUITE_P(Engines, Events, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
