#include "suite/system/elab_opzioni.h"

#include "platform/com/vb.h"
#include "suite/params/parameter_bag.h"

namespace orv {

namespace {
// Text, Long and Boolean members by name, for the XML form and the member table.
struct TextMember {
    const char* name;
    std::string clsElabOpzioni::Lavoro::*field;
};
constexpr TextMember kTexts[] = {
    {"DesQueryUte", &clsElabOpzioni::Lavoro::desQueryUte},
    {"NomeReport", &clsElabOpzioni::Lavoro::nomeReport},
    {"ClasseElabora", &clsElabOpzioni::Lavoro::classeElabora},
    {"ClasseCorrelazione", &clsElabOpzioni::Lavoro::classeCorrelazione},
    {"ClasseMultiAzi", &clsElabOpzioni::Lavoro::classeMultiAzi},
    {"TestoElaborazioneSenzaReport", &clsElabOpzioni::Lavoro::testoSenzaReport},
    {"DatiElaborazione", &clsElabOpzioni::Lavoro::datiElaborazione},
    {"NomeStampante", &clsElabOpzioni::Lavoro::nomeStampante},
    {"IndTipoElab", &clsElabOpzioni::Lavoro::indTipoElab},
    {"NomeTestCase", &clsElabOpzioni::Lavoro::nomeTestCase},
    {"ElabGUID", &clsElabOpzioni::Lavoro::elabGuid},
    {"ElabGUIDMultiAzi", &clsElabOpzioni::Lavoro::elabGuidMultiAzi},
};
struct LongMember {
    const char* name;
    int32_t clsElabOpzioni::Lavoro::*field;
};
constexpr LongMember kLongs[] = {
    {"Esecuzione", &clsElabOpzioni::Lavoro::esecuzione},
    {"IdElaborazione", &clsElabOpzioni::Lavoro::idElaborazione},
    {"NumeroCopie", &clsElabOpzioni::Lavoro::numeroCopie},
    {"ModalitaEsecuzioneForm", &clsElabOpzioni::Lavoro::modalitaEsecuzioneForm},
    {"ModalitaEsecuzioneStampa", &clsElabOpzioni::Lavoro::modalitaEsecuzioneStampa},
    {"RuoloElabGruppi", &clsElabOpzioni::Lavoro::ruoloGruppo},
    {"DocumentoArchivio", &clsElabOpzioni::Lavoro::documentoArchivio},
    {"ValorePreparazione", &clsElabOpzioni::Lavoro::valorePreparazione},
    {"ImpostazioneStampa1", &clsElabOpzioni::Lavoro::impostazioneStampa1},
    {"ImpostazioneStampa2", &clsElabOpzioni::Lavoro::impostazioneStampa2},
};
struct BoolMember {
    const char* name;
    bool clsElabOpzioni::Lavoro::*field;
};
constexpr BoolMember kBools[] = {
    {"UsaGenericElab", &clsElabOpzioni::Lavoro::usaGenericElab},
    {"OmettiStampa", &clsElabOpzioni::Lavoro::omettiStampa},
    {"BKG", &clsElabOpzioni::Lavoro::bkg},
    {"SolaLettura", &clsElabOpzioni::Lavoro::solaLettura},
    {"MultiAzi", &clsElabOpzioni::Lavoro::multiAzi},
    {"OutputMultipli", &clsElabOpzioni::Lavoro::outputMultipli},
    {"Archivia", &clsElabOpzioni::Lavoro::archivia},
    {"UsaUltimeImpoStampa", &clsElabOpzioni::Lavoro::usaUltimeImpoStampa},
    {"ChiamanteForm", &clsElabOpzioni::Lavoro::chiamanteForm},
};
}  // namespace

std::string clsElabOpzioni::XmlElabOpzioni() {
    auto bag = make<clsParametriManager>();
    bag->Aggiungi("CodiceSubvoce", Variant(subvoce_), 0, "", 0);
    for (const auto& t : kTexts) bag->Aggiungi(t.name, Variant(lavoro_.*t.field), 0, "", 0);
    for (const auto& l : kLongs) bag->Aggiungi(l.name, Variant(lavoro_.*l.field), 0, "", 0);
    for (const auto& b : kBools) bag->Aggiungi(b.name, Variant(lavoro_.*b.field), 0, "", 0);
    return bag->XmlParametri();
}

void clsElabOpzioni::ImpostaDaXml(const std::string& xml) {
    auto bag = make<clsParametriManager>();
    bag->ImpostaDaXml(xml);
    Lavoro next = lavoro_;
    std::string subvoce = bag->Esiste("CodiceSubvoce") ? vb::CStr(bag->Valore("CodiceSubvoce")) : subvoce_;
    for (const auto& t : kTexts)
        if (bag->Esiste(t.name)) next.*t.field = vb::CStr(bag->Valore(t.name));
    for (const auto& l : kLongs)
        if (bag->Esiste(l.name)) next.*l.field = vb::CLng(bag->Valore(l.name));
    for (const auto& b : kBools)
        if (bag->Esiste(b.name)) next.*b.field = vb::CBool(bag->Valore(b.name));
    lavoro_ = std::move(next);
    subvoce_ = std::move(subvoce);
}

const ClassInfo& clsElabOpzioni::classInfo() {
    using T = clsElabOpzioni;
    static const ClassInfo info = [] {
        Members<T> m("clsElabOpzioni", "ORVSystem.clsElabOpzioni", guid("{9B2E6C41-7A03-4D58-B1F2-3C8E5D7A9F21}"),
                     IclsElabOpzioni::iid);
        // One property under the two names the callers use.
        for (const char* name : {"CodiceSubvoce", "SubVoce"}) {
            m.get(name, {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.CodiceSubvoce()); });
            m.let(name, {param("v", VarType::String)}, [](T& o, CallArgs& a) {
                o.CodiceSubvoce(a[0].asString());
                return Variant();
            });
        }
        m.get("ArchivioGenerico", {}, VarType::Object, [](T& o, CallArgs&) { return Variant(o.ArchivioGenerico()); });
        for (const auto& t : kTexts) {
            m.get(t.name, {}, VarType::String, [f = t.field](T& o, CallArgs&) { return Variant(o.lavoro().*f); });
            m.let(t.name, {param("v", VarType::String)}, [f = t.field](T& o, CallArgs& a) {
                o.lavoro().*f = a[0].asString();
                return Variant();
            });
        }
        for (const auto& l : kLongs) {
            m.get(l.name, {}, VarType::Long, [f = l.field](T& o, CallArgs&) { return Variant(o.lavoro().*f); });
            m.let(l.name, {param("v", VarType::Long)}, [f = l.field](T& o, CallArgs& a) {
                o.lavoro().*f = a[0].asLong();
                return Variant();
            });
        }
        for (const auto& b : kBools) {
            m.get(b.name, {}, VarType::Boolean, [f = b.field](T& o, CallArgs&) { return Variant(o.lavoro().*f); });
            m.let(b.name, {param("v", VarType::Boolean)}, [f = b.field](T& o, CallArgs& a) {
                o.lavoro().*f = a[0].asBool();
                return Variant();
            });
        }
        // Whether the print of the job went through (the processing system is not consulted here).
        m.get("EsitoStampa", {optParam("a_objElabSystem")}, VarType::Boolean,
              [](T& o, CallArgs&) { return Variant(o.lavoro().esitoStampa); });
        m.let("EsitoStampa", {param("v", VarType::Boolean)}, [](T& o, CallArgs& a) {
            o.lavoro().esitoStampa = a[0].asBool();
            return Variant();
        });
        m.get("OggettoGenericElab", {}, VarType::Variant, [](T& o, CallArgs&) { return o.lavoro().oggettoGenericElab; });
        m.set("OggettoGenericElab", {param("v", VarType::Object)}, [](T& o, CallArgs& a) {
            o.lavoro().oggettoGenericElab = a[0];
            return Variant();
        });
        // The two launch preparations of a print/processing form: one with the
        // form's last-settings flag and whether a form called it, one without.
        m.method("PreparaLancio", {param("a_blnUsaUltimeImpoStampa", VarType::Boolean), param("a_blnChiamanteForm", VarType::Boolean)},
                 VarType::Empty, [](T& o, CallArgs& a) {
                     o.lavoro().usaUltimeImpoStampa = a[0].asBool();
                     o.lavoro().chiamanteForm = a[1].asBool();
                     return Variant();
                 });
        m.method("PreparaLancioElaborazione", {}, VarType::Empty, [](T& o, CallArgs&) {
            o.lavoro().omettiStampa = false;
            o.lavoro().esitoStampa = true;
            return Variant();
        });
        m.get("XmlElabOpzioni", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.XmlElabOpzioni()); });
        m.method("ImpostaDaXml", {param("a_strXml", VarType::String)}, VarType::Empty, [](T& o, CallArgs& a) {
            o.ImpostaDaXml(a[0].asString());
            return Variant();
        });
        return m.build();
    }();
    return info;
}

}  // namespace orv
