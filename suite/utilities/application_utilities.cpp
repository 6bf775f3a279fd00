// The application utilities and their member table.
#include "suite/utilities/application_utilities.h"

#include "platform/com/vb.h"

#include "suite/utilities/error_list.h"
#include "suite/utilities/recordset_copy.h"

namespace orv::utilities {

// The list helpers here are thin: the layout of an error or warning list belongs to the error_list
// functions, and callers reach it only through them.
bool Utilities::esistono(const Variant& list) { return hasEntries(list); }

void Utilities::aggiungi(Variant& list, int32_t numero, const std::string& descrizione, const std::string& sorgente,
                         const std::string& campo, const Variant& riga, const Variant& valore) {
    // Row and value may arrive as references to a caller's variables, so deref hands the entry
    // what they refer to.
    appendEntry(list, ListEntry{Variant(numero), Variant(descrizione), Variant(sorgente), Variant(campo),
                                riga.deref(), valore.deref()});
}

void Utilities::accoda(Variant& destinazione, const Variant& sorgente) { appendList(destinazione, sorgente); }

bool Utilities::valoreVuoto(const Variant& v) { return v.isBlankOrEmpty(); }

// A blank or empty value counts as an empty array, so an omitted argument gives true. Any other
// value that is not an array raises TypeMismatch instead of an answer, and an array is empty when
// its size is 0.
bool Utilities::vettoreVuoto(const Variant& v) {
    if (valoreVuoto(v)) return true;
    const Variant& d = v.deref();
    if (!d.isArray()) throw vbError(vberr::TypeMismatch, "not an array: " + d.typeName());
    return d.asArray().size() == 0;
}

// A source of Nothing gives a copy of Nothing and is not an error. Otherwise the copy is finished
// before copia is assigned, so a failure while copying leaves the caller's variable as it was.
void Utilities::copiaRecordset(const Variant& sorgente, Variant& copia) {
    auto rs = sorgente.deref().asObject<ado::Recordset>();  // 13 for an object that is not a recordset
    if (!rs) {
        copia.assign(Variant::nothing());
        return;
    }
    copia.assign(Variant(copyRecordset(rs)));
}

void Utilities::copiaRecord(const Variant& rsSorgente, const Variant& bmSorgente, const Variant& rsDestinazione,
                            const Variant& bmDestinazione, const std::string& tabella) {
    // Unlike copiaRecordset, which accepts Nothing, this needs both recordsets, and the same
    // message serves for either one. The bookmarks are only dereferenced here; copyRecord
    // interprets them.
    const char* nothing = "the recordset is Nothing";
    copyRecord(rsSorgente.requiredObject<ado::Recordset>(nothing), bmSorgente.deref(),
               rsDestinazione.requiredObject<ado::Recordset>(nothing), bmDestinazione.deref(), tabella);
}

std::string Utilities::nuovoGuid() { return Guid::random().str(); }

namespace {
// The emptiness tests: one rule under the names the suite's callers use.
constexpr const char* kEmptinessTests[] = {"ValoreVuoto", "TestoVuoto",   "NumeroVuoto",
                                           "DataVuota",   "StringaNulla", "InteroLungoNullo"};
// Both names are registered with one handler that calls ModuloAttivo.
constexpr const char* kModuleTests[] = {"ModuloAttivo", "ModuloAbilitato"};
}  // namespace

// Builds the one member table that both utility classes publish, differing only in name, ProgID
// and GUIDs. The handlers call the members on Self, so each class must provide every method named
// below with a fitting signature, or the instantiation does not compile. Each handler turns the
// argument array into typed values by position, so the order of the parameter list and the indexes
// in its lambda must change together. A new ClassInfo is built on each call; nothing is cached
// here.
template <class Self>
ClassInfo utilityClassInfo(const char* className, const char* progId, Guid clsid, Guid dispIid) {
    using T = Self;
    // List arguments that are only read are optional, so a caller may leave out a list it does not
    // have; the lists that are added to are declared with byRefParam and are required.
    const auto list = [](const char* name) { return optByRefParam(name); };
    // The four trailing parameters shared by AggiungiErrore and AggiungiWarning. A caller who
    // leaves them out gets an empty source and field, row -1 and value 0.
    const std::vector<ParamInfo> entryTail{optParam("a_strSorgente", VarType::String, Variant("")),
                                           optParam("a_strCampo", VarType::String, Variant("")),
                                           optParam("a_vntRiga", VarType::Variant, Variant(int32_t{-1})),
                                           optParam("a_vntValore", VarType::Variant, Variant(0.0))};
    // Takes head by value, so it can be extended and returned while the shared tail stays
    // unchanged. Three leading parameters plus the tail of four give the seven arguments, a[0] to
    // a[6], that the two handlers read.
    auto params = [](std::vector<ParamInfo> head, const std::vector<ParamInfo>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // Members are added by chained calls on m; the two loops at the end go on adding to the same
    // object, so build must come last.
    Members<T> m(className, progId, clsid, dispIid);
    m.method("EsistonoErrori", {list("a_avntErrori")}, VarType::Boolean,
             [](T& o, CallArgs& a) { return Variant(o.EsistonoErrori(a[0])); })
        .method("EsistonoWarning", {list("a_avntWarning")}, VarType::Boolean,
                [](T& o, CallArgs& a) { return Variant(o.EsistonoWarning(a[0])); })
        .method("AggiungiErrore",
                params({byRefParam("a_avntErrori"), param("a_lngNumero", VarType::Long),
                        param("a_strDescrizione", VarType::String)},
                       entryTail),
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // Here the number comes before the description: a[1] is the Long and a[2] the
                    // text. AggiungiWarning has them the other way round.
                    o.AggiungiErrore(a[0], a[1].asLong(), a[2].asString(), a[3].asString(), a[4].asString(), a[5], a[6]);
                    return Variant();
                })
        .method("AggiungiWarning",
                params({byRefParam("a_avntWarning"), param("a_strDescrizione", VarType::String),
                        param("a_lngNumero", VarType::Long)},
                       entryTail),
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The description is a[1] and the number a[2], the reverse of AggiungiErrore.
                    // Late-bound callers pass these by position, so making the two alike would
                    // break them.
                    o.AggiungiWarning(a[0], a[1].asString(), a[2].asLong(), a[3].asString(), a[4].asString(), a[5], a[6]);
                    return Variant();
                })
        .method("AccodaErrori", {byRefParam("a_avntDestinazione"), list("a_avntSorgente")}, VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The destination comes first and is the list that grows; the source may be
                    // omitted.
                    o.AccodaErrori(a[0], a[1]);
                    return Variant();
                })
        .method("AccodaWarning",
                {byRefParam("a_avntDestinazione"), list("a_avntSorgente"),
                 optParam("a_blnFlag", VarType::Boolean, Variant(true))},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The extra flag is true when the caller leaves it out, unlike the flag of
                    // ApplicaValoriDefault, which is then false.
                    o.AccodaWarning(a[0], a[1], a[2].asBool());
                    return Variant();
                })
        .method("VettoreVuoto", {optParam("a_vntVettore")}, VarType::Boolean,
                [](T& o, CallArgs& a) { return Variant(o.VettoreVuoto(a[0])); })
        .method("CopiaRecordset",
                {param("a_objSorgente", VarType::Object), byRefParam("a_objCopia"),
                 optParam("a_lngOpzione", VarType::Long, Variant(int32_t{0})),
                 optParam("a_strTesto", VarType::String, Variant(""))},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The copy comes back through a[1], so the method itself returns Empty. The
                    // option and the text are passed on as 0 and "" when omitted.
                    o.CopiaRecordset(a[0], a[1], a[2].asLong(), a[3].asString());
                    return Variant();
                })
        .method("CopiaRecord",
                {param("a_objRSSorgente", VarType::Object), param("a_vntBookmarkSorgente"),
                 param("a_objRSDestinazione", VarType::Object), param("a_vntBookmarkDestinazione"),
                 optParam("a_strTabella", VarType::String, Variant(""))},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The arguments run as two pairs, source recordset with its bookmark and then
                    // destination with its own. The bookmarks have no declared type because a
                    // recordset bookmark is a Variant.
                    o.CopiaRecord(a[0], a[1], a[2], a[3], a[4].asString());
                    return Variant();
                })
        .method("NuovoGuid", {}, VarType::String, [](T& o, CallArgs&) { return Variant(o.NuovoGuid()); })
        // Generic elaboration of batch jobs is not part of this installation: the job frames skip it.
        .method("ElaborazioneGenericaAbilitata", {optParam("a_objInfoSystem")}, VarType::Boolean,
                [](T&, CallArgs&) { return Variant(false); })
        .method("ApplicaValoriDefault",
                {byRefParam("a_objRS"), param("a_avntValoriDefault"),
                 optParam("a_blnFlag", VarType::Boolean, Variant(false))},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The recordset is passed as the caller's own variable, and the default values
                    // stay a Variant, so their shape is checked by the called method and not by
                    // the table.
                    o.ApplicaValoriDefault(a[0], a[1], a[2].asBool());
                    return Variant();
                })
        .method("ApplicaValoriDefaultSdk", {byRefParam("a_vntArrayRecordset"), param("a_colValoriDefault")},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    o.ApplicaValoriDefaultSdk(a[0], a[1]);
                    return Variant();
                })
        .method("ValorizzaCampoRecordset",
                {byRefParam("a_objRS"), param("a_vntValore"), param("a_strCampo", VarType::String)}, VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The value comes before the field name, here and in the array form below;
                    // swapped arguments could still convert to the declared types and go
                    // unnoticed.
                    o.ValorizzaCampoRecordset(a[0], a[1], a[2].asString());
                    return Variant();
                })
        .method("ValorizzaCampoArrayRecordset",
                {byRefParam("a_vntArrayRecordset"), param("a_vntValore"), param("a_strCampo", VarType::String)},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    o.ValorizzaCampoArrayRecordset(a[0], a[1], a[2].asString());
                    return Variant();
                })
        .method("DataOraCorrente", {optParam("a_objInfoSystem")}, VarType::Date,
                [](T& o, CallArgs& a) { return Variant(o.DataOraCorrente(a[0])); })
        .method("CodiceObsoleto",
                {byRefParam("a_objTransazione"), param("a_strTabella", VarType::String), param("a_datObsoleto"),
                 optParam("a_datRiferimento", VarType::Variant, Variant(0.0)),
                 optParam("a_strEtichetta", VarType::String, Variant(""))},
                VarType::Long,
                [](T& o, CallArgs& a) {
                    // Both dates are passed as Variants, not converted to Date here, so the method
                    // still sees what kind of value the caller gave. An omitted reference date
                    // arrives as 0.
                    return Variant(o.CodiceObsoleto(a[0], a[1].asString(), a[2], a[3], a[4].asString()));
                })
        .method("ValorizzaInfoSystem",
                {byRefParam("a_objInfoSystem"), byRefParam("a_objTransazione"), optParam("a_objRS")}, VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The info system is the first argument and the transaction the second;
                    // ValorizzaInfoSystemDaTransazione takes them in the opposite order.
                    o.ValorizzaInfoSystem(a[0], a[1], a[2]);
                    return Variant();
                })
        .method("ValorizzaInfoSystemDaTransazione",
                {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"),
                 optParam("a_blnFlag", VarType::Boolean, Variant(true)), optParam("a_objOggetto")},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // Both objects have no declared class in the table, so swapping a[0] and a[1]
                    // would not be caught when the argument list is read.
                    o.ValorizzaInfoSystemDaTransazione(a[0], a[1], a[2].asBool(), a[3]);
                    return Variant();
                })
        .method("ValorizzaGestVal", {byRefParam("a_clsGestVal"), byRefParam("a_objTransazione")}, VarType::Empty,
                [](T& o, CallArgs& a) {
                    o.ValorizzaGestVal(a[0], a[1]);
                    return Variant();
                })
        .method("ArchivioDocumentaleAttivo",
                {byRefParam("a_objTransazione"), byRefParam("a_objInfoSystem"), param("a_strProgId", VarType::String),
                 optByRefParam("a_strCodiceSubvoce")},
                VarType::Boolean,
                [](T& o, CallArgs& a) {
                    // The method fills a typed string, so a local stands in for the caller's
                    // Variant. It starts empty: what the caller's variable held before is not
                    // passed in.
                    std::string codice;
                    const bool active = o.ArchivioDocumentaleAttivo(a[0], a[1], a[2].asString(), codice);
                    // The sub-item code is written back whether the answer is true or false, and
                    // only after the call has returned. If the call throws, the caller's variable
                    // keeps its old value.
                    a[3].assign(Variant(codice));
                    return Variant(active);
                })
        .method("ValorizzaArchivioGenerico",
                {byRefParam("a_objElabOpzioni"), byRefParam("a_objTransazione"), param("a_objInfoSystem"),
                 byRefParam("a_vntArrayRecordset"), param("a_astrCampiChiave")},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // Of the five arguments, the options object, the transaction and the recordset
                    // array are by reference; the info system and the key fields are inputs. All
                    // go on as Variants, without conversion here.
                    o.ValorizzaArchivioGenerico(a[0], a[1], a[2], a[3], a[4]);
                    return Variant();
                })
        .method("InserisciElaborazioneArchivio",
                {byRefParam("a_objTransazione"), param("a_objInfoSystem"),
                 param("a_strIdElaborazione", VarType::String),
                 byRefParam("a_strPrimoTesto"), byRefParam("a_strDati"),
                 optParam("a_strDescrizione", VarType::String, Variant("")),
                 optParam("a_strTipoArchivio", VarType::String, Variant("")),
                 optParam("a_strNote", VarType::String, Variant("")), optByRefParam("a_objObjectParam"),
                 optParam("a_indOperazione", VarType::String, Variant("0")),
                 optParam("a_strSecondoTesto", VarType::String, Variant(""))},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The two variables may hold any type, so CStr makes text of them, and the
                    // call works on these named strings.
                    std::string primo = vb::CStr(a[3]), dati = vb::CStr(a[4]);
                    // Eleven arguments are matched by position alone, and most are texts, so a
                    // shifted index would still compile. The operation, a[9], is a text as well:
                    // its default is "0", not the number 0.
                    o.InserisciElaborazioneArchivio(a[0], a[1], a[2].asString(), primo, dati, a[5].asString(),
                                                    a[6].asString(), a[7].asString(), a[8], a[9].asString(),
                                                    a[10].asString());
                    return Variant();
                })
        .method("PassoDopoCommit",
                {byRefParam("a_objTransazione"), param("a_objInfoSystem"),
                 param("a_strIdElaborazione", VarType::String),
                 optByRefParam("a_vntErrori"), optByRefParam("a_vntWarning"),
                 optParam("a_blnTransazioneAttiva", VarType::Boolean, Variant(false))},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The error and warning lists, a[3] and a[4], go on as the caller's variables,
                    // so entries added to them can reach the caller. The last flag is false when
                    // omitted.
                    o.PassoDopoCommit(a[0], a[1], a[2].asString(), a[3], a[4], a[5].asBool());
                    return Variant();
                })
        .method("PassoPrimaDeiControlli", {byRefParam("a_vntArrayRecordset")}, VarType::Empty,
                [](T& o, CallArgs& a) {
                    // Takes the recordset array alone, without a transaction or an error list, so
                    // a problem can only be reported by throwing.
                    o.PassoPrimaDeiControlli(a[0]);
                    return Variant();
                })
        .method("PassoDopoSalvataggio",
                {byRefParam("a_vntArrayRecordset"), byRefParam("a_vntErrori"), byRefParam("a_objTransazione"),
                 param("a_objInfoSystem"), param("a_vntTabelle"), byRefParam("a_objMsgApp"),
                 optParam("a_lngOpzione", VarType::Long, Variant(int32_t{0})), optByRefParam("a_blnFlag")},
                VarType::Empty,
                [](T& o, CallArgs& a) {
                    // The flag is output only: it starts false whatever the caller's variable
                    // holds, and is written back after the step returns. A step that throws leaves
                    // that variable unchanged.
                    bool flag = false;
                    o.PassoDopoSalvataggio(a[0], a[1], a[2], a[3], a[4], a[5], a[6].asLong(), flag);
                    a[7].assign(Variant(flag));
                    return Variant();
                })
        .method("CampiSelectAggiuntivi", {}, VarType::String,
                [](T& o, CallArgs&) { return Variant(o.CampiSelectAggiuntivi()); })
        .method("SincronizzazioneAnagraficaAttiva", {}, VarType::Boolean,
                [](T& o, CallArgs&) { return Variant(o.SincronizzazioneAnagraficaAttiva()); });
    // The module test, under the names the suite's callers use.
    for (const char* name : kModuleTests)
        m.method(name, {param("a_strModulo", VarType::String), optByRefParam("a_objInfoSystem")}, VarType::Boolean,
                 [](T& o, CallArgs& a) { return Variant(o.ModuloAttivo(a[0].asString(), a[1])); });
    // All six names run the same ValoreVuoto and their argument has no declared type, so
    // NumeroVuoto and StringaNulla give the same answer for the same value. A new alias needs only
    // another entry in kEmptinessTests.
    for (const char* name : kEmptinessTests)
        m.method(name, {optParam("a_vntValore")}, VarType::Boolean,
                 [](T& o, CallArgs& a) { return Variant(o.ValoreVuoto(a[0])); });
    return m.build();
}

// The template's body is visible only in this source file, so the versions other files link to are
// instantiated here. Another class using this table needs its own line, or the link fails.
template ClassInfo utilityClassInfo<clsUtilitaAppMTS>(const char*, const char*, Guid, Guid);
template ClassInfo utilityClassInfo<clsUtilitaMTS>(const char*, const char*, Guid, Guid);

}  // namespace orv::utilities
