/*
 * Keeps a user's rights and permissions as one array of Booleans indexed by the enum value, and
 * shows that state in three ways: a property pair per flag, two summaries and one text of "0" and
 * "1". The summaries and the text are computed from the array on each call, so they follow a
 * change of any flag at once. The text getter and setter mirror each other, so the text read from
 * one object restores the same state in another.
 */
#include "suite/rights/rights_object.h"

namespace orv::rights {
namespace {

struct FlagRow {
    const char* name;
    Abilitazione flag;
};
// One Boolean property per flag, in the order of the text form.
constexpr FlagRow kFlags[kAbilitazioni] = {
    {"Lettura", Abilitazione::Lettura},
    {"Modifica", Abilitazione::Modifica},
    {"Inserimento", Abilitazione::Inserimento},
    {"Cancellazione", Abilitazione::Cancellazione},
    {"SalvataggioConsentito", Abilitazione::SalvataggioConsentito},
    {"CancellazioneConsentita", Abilitazione::CancellazioneConsentita},
    {"NuovoConsentito", Abilitazione::NuovoConsentito},
    {"ElaborazioneConsentita", Abilitazione::ElaborazioneConsentita},
    {"StampaConsentita", Abilitazione::StampaConsentita},
};
// The flags the two summaries look at. An object with only StampaConsentita set still answers True
// to NessunaAbilitazione.
constexpr Abilitazione kStored[] = {Abilitazione::Lettura, Abilitazione::Modifica, Abilitazione::Inserimento,
                                    Abilitazione::Cancellazione};

}  // namespace

bool clsAbilitazioniProfiliUtenti::TutteAbilitate() {
    for (Abilitazione a : kStored)
        if (!Flag(a)) return false;
    return true;
}

// Not the opposite of TutteAbilitate: with Lettura alone, both return false.
bool clsAbilitazioniProfiliUtenti::NessunaAbilitazione() {
    for (Abilitazione a : kStored)
        if (Flag(a)) return false;
    return true;
}

std::string clsAbilitazioniProfiliUtenti::StatoAbilitazioni() {
    std::string s;
    for (bool f : flags_) s += f ? '1' : '0';
    return s;
}

void clsAbilitazioniProfiliUtenti::StatoAbilitazioni(const std::string& stato) {
    // The whole text is checked before the first flag is written, so a refused value leaves the
    // state as it was. "10" fails on its length, and a text of the right length with an "x" in it
    // fails on the character.
    if (stato.size() != flags_.size() || stato.find_first_not_of("01") != std::string::npos)
        throw vbError(vberr::InvalidPropertyValue, "StatoAbilitazioni \"" + stato + "\"", kRightsProgId);
    for (size_t i = 0; i < flags_.size(); ++i) flags_[i] = stato[i] == '1';
}

const ClassInfo& clsAbilitazioniProfiliUtenti::classInfo() {
    using T = clsAbilitazioniProfiliUtenti;
    static const ClassInfo info = [] {
        Members<T> m("clsAbilitazioniProfiliUtenti", kRightsProgId, guid("{C2D7E915-4B3A-4F60-8E21-7A9B0C5D3F18}"),
                     IclsAbilitazioniProfiliUtenti::iid);
        for (const FlagRow& row : kFlags) {
            // Captured by value below, so one getter body and one setter body serve each row of
            // kFlags.
            Abilitazione f = row.flag;
            m.get(row.name, {}, VarType::Boolean, [f](T& o, CallArgs&) { return Variant(o.Flag(f)); });
            m.let(row.name, {param("a_blnValore", VarType::Boolean)}, [f](T& o, CallArgs& a) {
                o.Flag(f, a[0].asBool());
                return Variant();
            });
        }
        m.get("TutteAbilitate", {}, VarType::Boolean, [](T& o, CallArgs&) { return Variant(o.TutteAbilitate()); });
        m.get("NessunaAbilitazione", {}, VarType::Boolean,
              [](T& o, CallArgs&) { return Variant(o.NessunaAbilitazione()); });
        m.get("StatoAbilitazioni", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.StatoAbilitazioni()); });
        m.let("StatoAbilitazioni", {param("a_strStato", VarType::String)}, [](T& o, CallArgs& a) {
            o.StatoAbilitazioni(a[0].asString());
            return Variant();
        });
        return m.build();
    }();
    return info;
}

}  // namespace orv::rights
