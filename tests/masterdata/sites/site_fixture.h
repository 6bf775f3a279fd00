// The site correlations' fixture on both engines: the correlation fixture's
// catalogue and plug-in, every right on the site function codes, subject
// 000001 with site D/1 (its agent row carrying agent 000001, zone Z1) and the
// lookup rows the site reads join; helpers to read, save and count sites.
#pragma once

#include <string>
#include <vector>

#include "platform/complus/activation_scope.h"
#include "tests/framework/correlation/correlation_fixture.h"

namespace orv::test {

// SetUp brings the database to one known state and creates the single-site correlation, held
// twice: obj_ for late-bound calls and corr_ for typed ones. The insert helpers write rows
// directly, past the correlation, so tests can also build states that a save might refuse. The
// read, new and save helpers fill in the arguments that tests seldom vary and pass the entry lists
// through. The vote helpers read a shared log that SetUp empties last; a test that needs the votes
// of one call alone must empty it again just before that call.
inline constexpr const char* kSite = "ORVBGAnag.clsCrSedi";
inline constexpr const char* kSubjectSites = "ORVBGAnag.clsCrSediDiverse";
inline constexpr int32_t kFullSave = 8175;

class SiteTest : public CorrelationTest {
protected:
    // The base fixture must be ready first, because the grants and inserts below use its database.
    // A fatal failure there only returns from the base SetUp, so it has to be tested here before
    // going on.
    void SetUp() override {
        CorrelationTest::SetUp();
        if (HasFatalFailure()) return;
        for (const char* code : {"CAGSSEDIM", "CAGSSEDI"}) grant(code, "LMIC");
        // The scripted plug-in is registered for both site classes, so it also takes part in tests
        // that create the subject-sites correlation.
        for (const char* cls : {kSite, kSubjectSites})
            raw().execute("INSERT INTO SY_PLUGIN (cod_classe, prg_plugin, cod_plugin) VALUES (?, 1, ?)",
                          std::vector<Variant>{Variant(cls), Variant(kScriptPlugIn)});
        // The subject is needed by the site read, which returns no site row without it; it also
        // serves as the agent of the seeded agent row.
        addSubject("000001");
        raw().execute("INSERT INTO CA_NAZIONI (cod_naz, des_naz) VALUES ('IT', 'Italia')", {});
        raw().execute("INSERT INTO CO_ZONE (cod_zona, des_zona) VALUES ('Z1', 'Nord')", {});
        addSite("000001", "D", 1, "Sede principale");
        addAgent("000001", "D", 1, "000001", "Z1");
        obj_ = Variant(CreateObject(kSite));
        // This is the same object as obj_, so typed and late-bound calls act on one instance.
        corr_ = typed(obj_);
        complus::clearVoteLog();
    }

    // The country is fixed to IT, which SetUp gives a description. The guid is Null unless a test
    // links the site to a prospect, and the subject is not checked, so an orphan site can be made.
    void addSite(const std::string& code, const std::string& kind, int32_t number, const std::string& name,
                 const Variant& guid = Variant(Null{})) {
        raw().execute(
            "INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede, des_sede, cod_naz, guid_prospect, prg_net) "
            "VALUES (?, ?, ?, ?, 'IT', ?, 1)",
            std::vector<Variant>{Variant(code), Variant(kind), Variant(number), Variant(name), guid});
    }
    // The agent and zone codes are stored as given, without checking that they exist; zone Z9, for
    // instance, makes a lookup that finds nothing.
    void addAgent(const std::string& code, const std::string& kind, int32_t number, const std::string& agent,
                  const std::string& zone) {
        raw().execute(
            "INSERT INTO CO_SEDI_AGE (cod_anagra_sede, ind_sede, cdn_sede, cod_agente, cod_zona, prg_net) "
            "VALUES (?, ?, ?, ?, ?, 1)",
            std::vector<Variant>{Variant(code), Variant(kind), Variant(number), Variant(agent), Variant(zone)});
    }

    // The order is that of the key columns: cod_anagra_sede, ind_sede, cdn_sede.
    static Variant siteKey(const std::string& code, const std::string& kind, int32_t number) {
        return Variant(SafeArray::of({Variant(code), Variant(kind), Variant(number)}));
    }
    // Warnings are dropped here; a test that needs them has to call Leggi itself.
    Variant readSite(const std::string& code, const std::string& kind, int32_t number, Variant& errori) {
        Variant warning;
        return corr_->Leggi(tx_, siteKey(code, kind, number), info_, errori, warning, true, bag_, false);
    }
    Variant newSite(Variant& errori) {
        Variant warning;
        return corr_->Nuovo(tx_, info_, errori, warning, true, bag_, false);
    }
    // The array goes in by reference and its recordsets are the caller's own, so a number assigned
    // during the save can be read from them afterwards.
    Variant save(Variant& array, int32_t action, Variant& errori, Variant& warning, bool bloccanti = true,
                 bool attiva = false) {
        Variant gestVal = Variant::nothing();
        return corr_->Salva(tx_, array, attiva, action, errori, warning, gestVal, info_, bloccanti, bag_);
    }
    // The value of one column of a site row or agent row in the database (Null when no row).
    Variant stored(const std::string& table, const std::string& column, const std::string& code,
                   const std::string& kind, int32_t number) {
        // Table and column names are joined into the text because SQL parameters can stand only
        // for values; the key values are bound.
        return scalar("SELECT " + column + " FROM " + table + " WHERE cod_anagra_sede = ? AND ind_sede = ? AND "
                      "cdn_sede = ?", {Variant(code), Variant(kind), Variant(number)});
    }
    // The value goes into the recordset's current row and stays there as a pending edit until a
    // save.
    static void set(const Ref<ado::Recordset>& r, const char* column, Variant v) {
        r->Fields(Variant(column)).setValue(std::move(v));
    }
    static Variant value(const Ref<ado::Recordset>& r, const char* column) { return r->Fields(Variant(column)).Value(); }
    // A save of the object under an activation, as COM+ runs it.
    Variant activeSave(Variant& array, int32_t action, Variant& errori, Variant& warning, bool bloccanti = true) {
        // The scope is opened on the same object that save calls through corr_; the result is
        // carried out of the lambda by reference.
        complus::ActivationScope scope(obj_.asUnknown());
        Variant result;
        scope.run([&] { result = save(array, action, errori, warning, bloccanti); });
        return result;
    }
    // The last vote of one class ("" when none).
    static std::string lastVote(const char* progId) {
        // An empty string means that the class cast no vote, which a comparison with SetAbort or
        // SetComplete then reports as a failure.
        const std::vector<std::string> v = votesOf(progId);
        return v.empty() ? std::string() : v.back();
    }
    // The votes one class cast, in order.
    static std::vector<std::string> votesOf(const char* progId) {
        std::vector<std::string> out;
        for (const complus::VoteRecord& r : complus::voteLog()) {
            if (r.progId != progId) continue;
            // The log can hold other events too; only the two votes count, so one that follows the
            // last vote does not hide it.
            if (r.event == complus::VoteEvent::SetComplete || r.event == complus::VoteEvent::SetAbort)
                out.emplace_back(complus::voteEventName(r.event));
        }
        return out;
    }
    // In an entry list the first index selects the column, 0 for the number and 1 for the text,
    // and the second selects the entry, counted from 0.
    static std::string entryText(const Variant& list, int32_t i) { return vb::CStr(entryValue(list, 1, i)); }
    static int32_t entryNumber(const Variant& list, int32_t i) { return vb::CLng(entryValue(list, 0, i)); }
};

}  // namespace orv::test
