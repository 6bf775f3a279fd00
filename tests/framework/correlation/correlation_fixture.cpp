/*
 * Builds the database rows and the COM objects that the correlation tests work on, then offers
 * helpers to change rights, add data, read and inspect the outcome. Seeding goes straight to the
 * tables through raw(), while read() goes through the correlation with the fixture's shared
 * transaction, info and bag. Rights and subjects therefore have to be in place before the first
 * read whose result depends on them.
 */
#include "tests/framework/correlation/correlation_fixture.h"

#include "suite/schema/ddl.h"

namespace orv::test {

void CorrelationTest::SetUp() {
    DbTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // inserts would run without a usable database.
    if (HasFatalFailure()) return;
    registerScriptPlugIn();
    // The script is reached through a static accessor, so actions set by an earlier test could
    // otherwise still apply.
    PlugInScript::current().reset();
    createCatalogue();
    raw().execute("INSERT INTO SY_PLUGIN (cod_classe, prg_plugin, cod_plugin) VALUES (?, 1, ?)",
                  std::vector<Variant>{Variant(kSubjects), Variant(kScriptPlugIn)});
    tx_ = newTransaction();
    info_ = Variant(CreateObject("ORVSystem.clsInfoSystem"));
    letProperty(info_, "CodUtente", Variant(kUser));
    obj_ = newCorrelation();
    corr_ = typed(obj_);
    // Comes last, so that a test sees no votes from before its own calls.
    complus::clearVoteLog();
}

void CorrelationTest::createCatalogue() { DbTest::createCatalogue(); }

// Replaces the rights on that code instead of adding to them: "I" after "LMIC" leaves insert
// alone. Empty rights still write a row, with all four flags "0", which differs from having no
// row.
void CorrelationTest::grant(const std::string& code, const std::string& rights) {
    auto flag = [&](char c) { return Variant(rights.find(c) != std::string::npos ? "1" : "0"); };
    raw().execute("DELETE FROM SY_ABILITAZIONI WHERE cod_utente = ? AND cod_funzione = ?",
                  std::vector<Variant>{Variant(kUser), Variant(code)});
    raw().execute(
        "INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, flg_inserimento, "
        "flg_cancellazione) VALUES (?, ?, ?, ?, ?, ?)",
        std::vector<Variant>{Variant(kUser), Variant(code), flag('L'), flag('M'), flag('I'), flag('C')});
}

// The code must have six characters: it fills the first half of the twelve-digit last group in the
// contacts' GUIDs.
void CorrelationTest::addSubject(const std::string& code, const std::string& name) {
    raw().execute(
        "INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc, cod_naz, flg_pers_fis, ind_dom_diverso, "
        "dat_iniz_validita, prg_net) VALUES (?, ?, 'IT', '0', '1', ?, 1)",
        std::vector<Variant>{Variant(code), Variant(name), Variant(Date{43905})});  // 15/03/2020
    // The periods join without a gap: the earlier one, named "prima", ends on day 43904 and the
    // current one starts on 43905.
    raw().execute(
        "INSERT INTO CA_ANAGRAFICHE_STO (cod_anagra, dat_iniz_validita, dat_fine_validita, des_ragsoc, prg_net) "
        "VALUES (?, ?, ?, ?, 1), (?, ?, ?, ?, 1)",
        std::vector<Variant>{Variant(code), Variant(Date{43905}), Variant(Date{402133}), Variant(name), Variant(code),
                             Variant(Date{40179}), Variant(Date{43904}), Variant("prima")});
    // Zeta goes in before Alfa, so a read that returns Alfa first shows sorting and not insertion
    // order.
    raw().execute(
        "INSERT INTO CA_CONTATTI (guid_contatto, cod_anagra, des_cogn, des_nome, prg_net) VALUES "
        "(?, ?, 'Zeta', 'Anna', 1), (?, ?, 'Alfa', 'Bruno', 1)",
        std::vector<Variant>{Variant("{00000000-0000-0000-0000-" + code + "0000C1}"), Variant(code),
                             Variant("{00000000-0000-0000-0000-" + code + "0000C2}"), Variant(code)});
    // The later date carries number 2, so num_ult_invio alone tells which delegation a read put
    // first.
    raw().execute(
        "INSERT INTO CA_DELEG_INTRA (cod_anagra, data_invio, num_ult_invio, prg_net) VALUES (?, ?, 1, 1), "
        "(?, ?, 2, 1)",
        std::vector<Variant>{Variant(code), Variant(Date{44000}), Variant(code), Variant(Date{45000})});
}

int64_t CorrelationTest::count(const std::string& table, const std::string& where) {
    return vb::CLng(scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where));
}

void CorrelationTest::addRule(const std::string& table, const std::string& column, const std::string& condition,
                              int32_t number, bool warning) {
    raw().execute(
        "INSERT INTO SY_REGOLE_VALIDAZIONE (cod_tabella, cod_campo, des_condizione, num_messaggio, flg_warning) "
        "VALUES (?, ?, ?, ?, ?)",
        std::vector<Variant>{Variant(table), Variant(column), Variant(condition), Variant(number),
                             Variant(warning ? "1" : "0")});
}

// Gives an empty reference for a missing array, an index past its end or an entry that is no
// object, so tests can check a failed read without raising.
Ref<ado::Recordset> CorrelationTest::rs(const Variant& array, int32_t i) {
    const Variant& a = array.deref();
    if (!a.isArray() || !a.asArray().allocated() || i > a.asArray().ubound()) return {};
    const Variant& v = a.asArray().at(i).deref();
    return v.isObject() ? v.asObject<ado::Recordset>() : Ref<ado::Recordset>{};
}

Variant CorrelationTest::read(const std::string& code, Variant& errori, bool attiva) {
    Variant warning;
    return corr_->Leggi(tx_, keys(code), info_, errori, warning, true, bag_, attiva);
}

// Other components log votes too, so entries are kept by ProgID and then by the two vote events.
std::vector<std::string> CorrelationTest::votes() {
    std::vector<std::string> out;
    for (const complus::VoteRecord& r : complus::voteLog()) {
        if (r.progId != kSubjects) continue;
        if (r.event == complus::VoteEvent::SetComplete || r.event == complus::VoteEvent::SetAbort)
            out.emplace_back(complus::voteEventName(r.event));
    }
    return out;
}

}  // namespace orv::test
