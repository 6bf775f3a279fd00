/*
 * Packs a background job into text, queues it as a database row, rebuilds it from that row and
 * logs its states. The class keeps no data of its own: a job travels in the caller's run options
 * object, in by-reference arguments and in two tables. On the way in, VerificaAvvio sets the
 * schedule and PreparaElaborazione the packed arguments; AccodaElaborazione reads both, so they
 * must come first. On the way out, RicaricaElaborazione finds the row by the number in the run
 * options and undoes the packing. The helpers bagXml and bagOf, like listXml and listOf, are
 * inverses and must agree on their text form.
 */
#include "suite/background/utilita_bkg.h"

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "suite/background/saved_settings_writer.h"
#include "suite/background/schedule_time.h"
#include "suite/interfaces/database_service.h"
#include "suite/interfaces/job_status.h"
#include "suite/params/parameter_bag.h"
#include "suite/print/report_printer.h"
#include "suite/system/elab_opzioni.h"
#include "suite/system/info_system.h"
#include "suite/utilities/error_list.h"
#include "suite/webprint/formula.h"

namespace orv::background {

namespace {

constexpr const char* kBkgSource = "ORVUtilitaBKG.clsUtilitaBKG";
// This bit is added to the action word when a job is reloaded; the word in the queue row stays as
// it was stored.
constexpr int32_t kDaServer = 0x100;
// The literal is too large for a signed 32-bit integer, so the cast turns it into a negative
// number. It marks both the errors raised here and the entries added to an error list.
constexpr int32_t kLavoroRifiutato = static_cast<int32_t>(0x80041F40);

// Each call asks for an object of its own. The transaction is passed with each statement, so no
// statement depends on the object an earlier one used.
Ref<IclsDB> database() { return CreateObjectAs<IclsDB>("ORVDB.clsDB"); }

// The order of the fields matters: summary reads the number and the text back by position, through
// kNumber and kText.
void addError(Variant& errori, int32_t numero, const std::string& testo) {
    utilities::appendEntry(errori, {Variant(numero), Variant(testo), Variant(kBkgSource), Variant(""),
                                    Variant(int32_t{-1}), Variant(int32_t{0})});
}

// What a status line says of the job: "N errors: number text" of its first
// error; a job without errors says what its warnings tell (what it did),
// joined by "; ", and "" without either.
std::string summary(const Variant& errori, const Variant& warning = Variant()) {
    // Errors win over warnings, which are not looked at once there is an error. Two errors, 5 "a"
    // and 9 "b", give "2 errors: 5 a"; no errors and the warnings "x" and "y" give "x; y".
    const auto entries = utilities::entriesOf(errori);
    if (entries.empty()) {
        std::string out;
        // The separator depends on the text gathered so far, not on the position, so a leading
        // empty warning adds none: "" and "b" give "b".
        for (const auto& w : utilities::entriesOf(warning)) out += (out.empty() ? "" : "; ") + vb::textOf(w[utilities::kText]);
        return out;
    }
    const auto& e = entries.front();
    return std::to_string(entries.size()) + (entries.size() == 1 ? " error: " : " errors: ") +
           vb::textOf(e[utilities::kNumber]) + " " + vb::textOf(e[utilities::kText]);
}

// The scalar entries of a bag as its XML form ("" for Nothing).
std::string bagXml(const Variant& bag) {
    // The empty string stands for Nothing, and bagOf turns it back into Nothing.
    if (!bag.holdsObject()) return {};
    auto from = bag.deref().asObject<IclsParametriManager>();
    auto copy = make<clsParametriManager>();
    for (const BagEntry& e : from->Voci()) {
        // Arrays are dropped as well as objects, without an error, so a reloaded bag can hold
        // fewer entries than the one the caller prepared.
        if (e.valore.isObject() || e.valore.isArray()) continue;
        copy->AggiungiVoce(e.chiave, e.tipo, e.obbligatorio, e.descrizione, e.flag, e.valore);
    }
    return copy->XmlParametri();
}

// Inverse of bagXml. The result is typed as the interface, the same one through which bagXml reads
// a bag.
Variant bagOf(const std::string& xml) {
    if (xml.empty()) return Variant::nothing();
    auto bag = make<clsParametriManager>();
    bag->ImpostaDaXml(xml);
    return Variant(Ref<IclsParametriManager>(bag));
}

// The elements of an array, or the caller's empty vector when the value is no array or an
// unallocated one. The function returns a reference, so the fallback has to belong to the caller:
// a local vector would be gone on return. The result is valid only while both arguments live.
const std::vector<Variant>& itemsOf(const Variant& v, std::vector<Variant>& none) {
    const Variant& d = v.deref();
    if (!d.isArray() || !d.asArray().allocated()) return none;
    return d.asArray().data();
}

// Formulas (objects with Name and Value) and parameters (two-element arrays
// of name and value) as a bag: key "F1"… or "P1"…, the name as description.
std::string listXml(const Variant& list, bool formulas) {
    auto bag = make<clsParametriManager>();
    std::vector<Variant> none;
    int i = 0;
    for (const Variant& item : itemsOf(list, none)) {
        // Numbering by position keeps the keys distinct even when two items have the same name;
        // the name itself travels in the description.
        const std::string key = (formulas ? "F" : "P") + std::to_string(++i);
        if (formulas) {
            // A formula's value is stored as a string whatever its type, which matches listOf,
            // where it is read back as text.
            bag->Aggiungi(key, Variant(vb::CStr(getProperty(item, "Value"))), 0, vb::CStr(getProperty(item, "Name")), 0);
        } else {
            // Counting from the lower bound accepts pairs of either base: with bounds 1 to 2 the
            // name is at 1 and the value at 2. Unlike a formula's, the value is handed over with
            // its own type.
            const SafeArray& pair = item.deref().asArray();
            bag->Aggiungi(key, pair.at(pair.lbound() + 1), 0, vb::CStr(pair.at(pair.lbound())), 0);
        }
    }
    return bag->XmlParametri();
}

// Inverse of listXml. The keys are not read: the order in which the bag returns its entries
// becomes the order of the list.
Variant listOf(const std::string& xml, bool formulas) {
    auto bag = make<clsParametriManager>();
    bag->ImpostaDaXml(xml);
    const auto entries = bag->Voci();
    // An empty list leaves here, before the bounds are worked out, because size minus one would
    // give an upper bound of -1.
    if (entries.empty()) return Variant(SafeArray(VarType::Variant));
    // The rebuilt array is zero-based whatever the base of the original was; three entries give
    // the bounds 0 to 2.
    SafeArray items(0, static_cast<int32_t>(entries.size()) - 1);
    for (size_t i = 0; i < entries.size(); ++i) {
        const BagEntry& e = entries[i];
        if (formulas) {
            auto f = make<clsFormula>();
            f->name = e.descrizione;
            f->value = vb::textOf(e.valore);
            items.set(static_cast<int32_t>(i), Variant(f));
        } else {
            items.set(static_cast<int32_t>(i), Variant(SafeArray::of({Variant(e.descrizione), e.valore})));
        }
    }
    return Variant(std::move(items));
}

// The job data behind lavoro() is reached through the concrete class, so the argument must be a
// clsElabOpzioni and not just any object with the interface. The reference points to the caller's
// own object: what one method writes there, the next one finds.
Ref<clsElabOpzioni> optionsOf(const Variant& v) {
    Ref<IclsElabOpzioni> o = v.requiredObject<IclsElabOpzioni>("run options", kBkgSource);
    return Ref<clsElabOpzioni>(static_cast<clsElabOpzioni*>(o.get()));
}

// Adds a row and never updates one, so a job's states build up as a history under its number.
void insertStatus(Variant& tr, int32_t prg, const std::string& subvoce, const std::string& primo,
                  const std::string& secondo, int32_t azione, const std::string& testo) {
    // The eight values are bound by position and must keep the order of the column list below. The
    // user is the one a fresh clsInfoSystem reports, not one taken from the caller's system
    // information.
    const Variant values(SafeArray::of({Variant(prg), Variant(vb::Now()), Variant(make<clsInfoSystem>()->CodUtente()),
                                        Variant(subvoce), Variant(primo), Variant(secondo), Variant(azione),
                                        Variant(testo)}));
    database()->EseguiSQL(tr,
                          "INSERT INTO SY_STATO_ELAB (prg_elab, dat_stato, cod_utente, cod_subvoce, cod_stato1, "
                          "cod_stato2, num_azione, des_stato) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                          values);
}

// The job's arguments as one text: the entries of a bag.
std::string storeJob(CallArgs& a) {
    // The indexes follow the parameter list of PreparaElaborazione, and the keys are those reload
    // asks for by name, so a change to either has to be made in both places. Bags and lists go in
    // as XML text inside the outer bag's XML.
    auto job = make<clsParametriManager>();
    job->Aggiungi("Azione", Variant(vb::CLng(a[0])), 0, "", 0);
    job->Aggiungi("Controlli", Variant(bagXml(a[1])), 0, "", 0);
    job->Aggiungi("Formule", Variant(listXml(a[2], true)), 0, "", 0);
    job->Aggiungi("Parametri", Variant(listXml(a[3], false)), 0, "", 0);
    job->Aggiungi("Where", Variant(vb::textOf(a[4])), 0, "", 0);
    job->Aggiungi("SQL", Variant(vb::textOf(a[5])), 0, "", 0);
    // An omitted flag is stored as false, so the key is present in the stored job in either case.
    job->Aggiungi("TransazioneAttiva", Variant(a[6].isMissing() ? false : vb::CBool(a[6])), 0, "", 0);
    job->Aggiungi("WarningBloccanti", Variant(a[7].isMissing() ? false : vb::CBool(a[7])), 0, "", 0);
    job->Aggiungi("ObjectParam", Variant(bagXml(a[8])), 0, "", 0);
    return job->XmlParametri();
}

// The reload of a queued job into the frame's seventeen arguments.
void reload(CallArgs& a) {
    // The indexes here are the positions in jobList. The caller's run options must already carry
    // the number of the queue row.
    auto opts = optionsOf(a[10]);
    const int32_t id = opts->lavoro().idElaborazione;
    // This assignment happens before the row is read, so a transaction created here stays with the
    // caller even when the reload fails.
    if (!a[3].holdsObject()) a[3].deref().assign(Variant(CreateObject("ORVTransazione.clsTransazione")));
    auto rs = database()->ApriRecordsetLettura(
        a[3], "SELECT des_opzioni, des_infosystem FROM SY_CODA_ELAB WHERE prg_elab = ?",
        Variant(SafeArray::of({Variant(id)})));
    // Raised outside the try block, so that an absent row is reported as such and not as a damaged
    // one.
    if (rs->RecordCount() == 0)
        throw ComError(kLavoroRifiutato, "the queued job " + std::to_string(id) + " does not exist", kBkgSource);
    rs->MoveFirst();
    const std::string opzioni = vb::textOf(rs->Fields(Variant("des_opzioni")).Value());
    const std::string info = vb::textOf(rs->Fields(Variant("des_infosystem")).Value());
    try {
        auto newOpts = make<clsElabOpzioni>();
        newOpts->ImpostaDaXml(opzioni);
        // The stored options were turned into XML before the insert returned the row's number, so
        // the number in that text is not this job's and has to be set again.
        newOpts->lavoro().idElaborazione = id;
        auto job = make<clsParametriManager>();
        job->ImpostaDaXml(newOpts->lavoro().datiElaborazione);
        // These six keys are demanded before any value is read, so that a truncated job is refused
        // by the name of its first absent key. The two flags and ObjectParam are not part of this
        // check.
        for (const char* key : {"Azione", "Controlli", "Formule", "Parametri", "Where", "SQL"})
            if (!job->Esiste(key)) throw vbError(vberr::InvalidCall, std::string("no ") + key);
        auto infoSystem = make<clsInfoSystem>();
        // A row queued without system information holds an empty text here; the newly made object
        // is then used as it is.
        if (!info.empty()) infoSystem->ImpostaDaXml(info);
        Variant controlli = bagOf(vb::textOf(job->Valore("Controlli")));
        Variant formule = listOf(vb::textOf(job->Valore("Formule")), true);
        Variant parametri = listOf(vb::textOf(job->Valore("Parametri")), false);
        Variant objectParam = bagOf(vb::textOf(job->Valore("ObjectParam")));
        // The server bit is added to the stored word without touching its other bits: a stored 0x3
        // becomes 0x103.
        const int32_t azione = vb::CLng(job->Valore("Azione")) | kDaServer;
        // Everything parsed: only now the caller's arguments change.
        a[0].deref().assign(controlli);
        // deref reaches the caller's variable behind the by-reference argument. The error and
        // warning lists, the elaboration system and the schedule object are left as they were
        // passed.
        a[1].deref().assign(formule);
        a[2].deref().assign(parametri);
        a[4].deref().assign(Variant(azione));
        a[7].deref().assign(Variant(vb::textOf(job->Valore("Where"))));
        a[9].deref().assign(Variant(Ref<IclsInfoSystem>(infoSystem)));
        // The caller's variable now refers to another object. A reference taken to the earlier
        // options, such as opts above, does not show the reloaded job.
        a[10].deref().assign(Variant(Ref<IclsElabOpzioni>(newOpts)));
        a[12].deref().assign(Variant(vb::textOf(job->Valore("SQL"))));
        a[13].deref().assign(Variant(vb::CBool(job->Valore("TransazioneAttiva"))));
        a[14].deref().assign(Variant(vb::CBool(job->Valore("WarningBloccanti"))));
        a[15].deref().assign(objectParam);
    } catch (const ComError& e) {
        // Whatever ComError the parsing raises becomes one error number with the job's number in
        // its text; the original description is kept at the end.
        throw ComError(kLavoroRifiutato, "the queued job " + std::to_string(id) + " is damaged: " + e.description(),
                       kBkgSource);
    }
}

}  // namespace

const ClassInfo& clsUtilitaBKG::classInfo() {
    using T = clsUtilitaBKG;
    auto any = [](const char* n) { return byRefParam(n); };
    auto list = [&](std::initializer_list<const char*> names) {
        std::vector<ParamInfo> p;
        for (const char* n : names) p.push_back(any(n));
        return p;
    };
    // The frame's seventeen job arguments, then the out recordset and the out ok.
    auto jobList = [&] {
        // The positions are a contract: reload and AvviaMultiAzienda address these arguments by
        // index, with the flag at 18. A new name in the middle would shift every index after it.
        return list({"a_colControlliUser", "a_colFormule", "a_colParametri", "a_objTransazione", "a_enElabActionBKG",
                     "a_vntErrori", "a_vntWarning", "a_strWhere", "a_clsGestVal", "a_objInfoSystem",
                     "a_objElabOpzioni", "a_objElabSystem", "a_strSQL", "a_blnTransazioneAttiva",
                     "a_blnWarningBloccanti", "a_objObjectParam", "a_objElabPianifica", "a_objRS", "a_blnOk"});
    };
    // Built on the first call and shared afterwards. The handlers capture nothing and ignore the
    // object they are called on.
    static const ClassInfo info =
        Members<T>("clsUtilitaBKG", kBkgSource, guid("{A93C6E15-08B2-4F7D-B461-2D5E9C8F0A71}"),
                   guid("{A93C6E15-08B2-4F7D-B461-2D5E9C8F0A72}"))
            // The saved settings of a print/processing entry (saved_settings_writer.h).
            .method("SalvaXmlDefaultStampeElab",
                    {param("a_strCodSubvoce", VarType::String), param("a_strCodQuery", VarType::String),
                     param("a_strNomeTestCase", VarType::String), param("a_objElabSystem"),
                     byRefParam("a_arrClassiVisuali"), param("a_objGrigliaParametri"),
                     param("a_objGrigliaSelezioni"), param("a_objSelezione"), byRefParam("a_arrGriglieDett"),
                     byRefParam("a_objInfoSystem")},
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        // The writer takes ten plain values, so each argument is copied without
                        // its by-reference wrapper, in the order in which it was declared above.
                        std::vector<Variant> args;
                        for (size_t i = 0; i < 10; ++i) args.push_back(a[i].deref());
                        background::writeSavedSettings(args);
                        return Variant();
                    })
            // The form's side of a run: the batch action word of a print/processing
            // launch (validate, run, print when there is a report, end; a background
            // run is validated and queued), its export parameters and its output
            // step after a run in the window, which have nothing to add here: the
            // job frame prints its report itself.
            .method("RecuperaElabActionBKG",
                    {param("a_strIndTipoElab", VarType::String), param("a_strNomeReport", VarType::String),
                     param("a_blnBKG", VarType::Boolean), byRefParam("a_enElabActionBKG")},
                    VarType::Boolean,
                    [](T&, CallArgs& a) {
                        constexpr int32_t kAccoda = 0x1, kValida = 0x2, kElabora = 0x10, kStampa = 0x20, kFine = 0x40;
                        // A run in the window starts as 0x2 + 0x10 + 0x40 = 0x52 and becomes 0x72
                        // with a report. A name of blanks only counts as no report.
                        int32_t azione = kValida | kElabora | kFine;
                        if (!vb::Trim(a[1].asString()).empty()) azione |= kStampa;
                        // This replaces the word instead of adding to it: a background launch gets
                        // 0x3, with or without a report, and loses the bits for run, print and
                        // end.
                        if (a[2].asBool()) azione = kValida | kAccoda;
                        a[3].deref().assign(Variant(azione));
                        return Variant(true);
                    })
            .method("CaricaParametriEsporta",
                    {param("a_strNomeReport", VarType::String), param("a_strOrderBy", VarType::String),
                     param("a_blnPrimo", VarType::Boolean), param("a_blnEsporta", VarType::Boolean),
                     param("a_intNumero", VarType::Integer), param("a_strTesto", VarType::String),
                     byRefParam("a_objElabOpzioni"), byRefParam("a_vntErrori")},
                    VarType::Boolean, [](T&, CallArgs&) { return Variant(true); })
            .method("EseguiFase2",
                    list({"a_objTransazione", "a_objInfoSystem", "a_objElabSystem", "a_objElabOpzioni", "a_vntQuinto",
                          "a_vntErrori", "a_enElabActionBKG"}),
                    VarType::Boolean, [](T&, CallArgs&) { return Variant(true); })
            .method("VerificaAvvio",
                    list({"a_objTransazione", "a_objInfoSystem", "a_objElabOpzioni", "a_objElabPianifica",
                          "a_enElabActionBKG", "a_vntErrori", "a_objRS", "a_blnOk"}),
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        // A scheduled run keeps its time for the queue.
                        optionsOf(a[2])->lavoro().pianificata =
                            a[3].holdsObject() ? vb::CDate(getProperty(a[3], "DataOra")) : Date{};
                        a[7].deref().assign(Variant(true));
                        return Variant();
                    })
            // The background preparation of a print/processing launch: nothing to refuse here;
            // the value handed back is 0 (no schedule) or 1 (scheduled).
            .method("PreparaPianificazione", list({"a_objElabPianifica", "a_lngValore", "a_vntErrori"}), VarType::Boolean,
                    [](T&, CallArgs& a) {
                        a[1].deref().assign(Variant(int32_t{a[0].holdsObject() ? 1 : 0}));
                        return Variant(true);
                    })
            .method("PreparaElaborazione",
                    {param("a_enElabActionBKG", VarType::Long), any("a_colControlliUser"), any("a_colFormule"),
                     any("a_colParametri"), param("a_strWhere"), param("a_strSQL"), optParam("a_blnTransazioneAttiva"),
                     optParam("a_blnWarningBloccanti"), optByRefParam("a_objObjectParam"), any("a_objElabOpzioni")},
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        // Overwrites what an earlier preparation left. The text lands in the
                        // caller's run options, where AccodaElaborazione looks for it and refuses
                        // the job if it is empty.
                        optionsOf(a[9])->lavoro().datiElaborazione = storeJob(a);
                        return Variant();
                    })
            .method("AccodaElaborazione",
                    list({"a_objInfoSystem", "a_objTransazione", "a_objElabOpzioni", "a_vntErrori", "a_objRS",
                          "a_blnOk"}),
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        auto opts = optionsOf(a[2]);
                        auto& job = opts->lavoro();
                        // Set first, so that the refusal below and an error raised by the database
                        // both leave the answer at false.
                        a[5].deref().assign(Variant(false));
                        // A refusal is an entry in the error list and not a raised error. When
                        // both parts are absent, only the class is reported.
                        if (job.classeElabora.empty() || job.datiElaborazione.empty()) {
                            addError(a[3], kLavoroRifiutato,
                                     job.classeElabora.empty()
                                         ? "the job cannot be queued: its run options name no ClasseElabora"
                                         : "the job cannot be queued: its arguments were not prepared");
                            return Variant();
                        }
                        // The packed arguments are opened again just for the action word, which
                        // gets a column of its own in the queue row.
                        auto jobBag = make<clsParametriManager>();
                        jobBag->ImpostaDaXml(job.datiElaborazione);
                        const std::string info =
                            a[0].holdsObject() ? vb::CStr(getProperty(a[0], "XmlInfoSystem")) : std::string();
                        // The order must match the placeholders; the state and the attempt count
                        // are literals in the SQL. A schedule of serial 0, which VerificaAvvio
                        // sets when there is none, is stored as Null. Where local time is one hour
                        // ahead of UTC, 09:00 is stored as 08:00.
                        const Variant values(SafeArray::of(
                            {Variant(job.classeElabora), Variant(vb::CLng(jobBag->Valore("Azione"))),
                             Variant(opts->CodiceSubvoce()), Variant(make<clsInfoSystem>()->CodUtente()),
                             Variant(opts->XmlElabOpzioni()), Variant(info), Variant(vb::Now()),
                             // The schedule, given in local time, is kept in UTC.
                             job.pianificata.serial == 0 ? Variant(Null{})
                                                         : Variant(background::utcOfLocal(job.pianificata))}));
                        // The insert goes through the call that opens a recordset because
                        // RETURNING hands back a row, the one with the new number.
                        auto rs = database()->ApriRecordsetLettura(
                            a[1],
                            "INSERT INTO SY_CODA_ELAB (ind_stato, cod_classe_elabora, num_azione, cod_subvoce, "
                            "cod_utente, num_tentativi, des_opzioni, des_infosystem, dat_accodata, dat_pianificata) "
                            "VALUES ('Q', ?, ?, ?, ?, 0, ?, ?, ?, ?) RETURNING prg_elab",
                            values);
                        rs->MoveFirst();
                        // From here on the caller's options identify the queue row, and later
                        // status records carry this number.
                        job.idElaborazione = vb::CLng(rs->Fields(Variant(int32_t{0})).Value());
                        a[5].deref().assign(Variant(true));
                        return Variant();
                    })
            .method("RicaricaElaborazione",
                    jobList(),
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        reload(a);
                        // Reached only when the reload has succeeded. If it raises, the flag keeps
                        // the value the caller gave it.
                        a[18].deref().assign(Variant(true));
                        return Variant();
                    })
            .method("AvviaMultiAzienda",
                    jobList(),
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        const std::string classe = optionsOf(a[10])->lavoro().classeMultiAzi;
                        // The answer stays false until the called class has returned, so an error
                        // raised inside it, which is not caught here, also leaves false.
                        a[18].deref().assign(Variant(false));
                        Ref<IUnknown> multi;
                        try {
                            multi = CreateObject(classe);
                        } catch (const ComError& e) {
                            addError(a[5], kLavoroRifiutato,
                                     "the multi-company run needs the class " + classe + ", which is not registered");
                            return Variant();
                        }
                        std::vector<Variant> args;
                        // The called class gets the first seventeen arguments by reference, so
                        // what it assigns reaches the caller's variables. The recordset and the
                        // flag are not passed on.
                        for (size_t i = 0; i < 17; ++i) args.push_back(Variant::byRef(a[i]));
                        call(Variant(multi), "AvviaElabora", args);
                        // True says that the call came back without raising; its return value is
                        // not read.
                        a[18].deref().assign(Variant(true));
                        return Variant();
                    })
            .method("StampaEsporta",
                    list({"a_objTransazione", "a_objInfoSystem", "a_objElabOpzioni", "a_objElabSystem",
                          "a_objElabPianifica", "a_colFormule", "a_colParametri", "a_strWhere", "a_strSQL",
                          "a_enElabActionBKG", "a_vntErrori"}),
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        // The report, when the job has one, goes to a PDF and a text file, which a second trace line names.
                        const auto opts = optionsOf(a[2]);
                        // Written before the test for a report, so that a job without one leaves a
                        // trace as well.
                        database()->ScriviTrace(a[0], "StampaEsporta | " + opts->lavoro().nomeReport + " | " + vb::textOf(a[7]), "");
                        if (opts->lavoro().nomeReport.empty()) return Variant();  // a job without a report
                        const std::string pdf = print::printRun(a[2], a[5], Variant(vb::textOf(a[7]))).string();
                        // This follows the printing because it names the file printed; if printing
                        // raises, only the first line has been traced.
                        database()->ScriviTrace(a[0], "StampaReport | " + pdf, "");
                        return Variant();
                    })
            .method("RegistraStato",
                    list({"a_objTransazione", "a_enElabActionBKG", "a_vntErrori", "a_vntWarning", "a_objElabOpzioni",
                          "a_blnWarningBloccanti", "a_strStato1", "a_strStato2", "a_colControlliUser",
                          "a_colFormule", "a_colParametri", "a_strWhere", "a_clsGestVal", "a_objInfoSystem",
                          "a_objElabSystem", "a_strSQL", "a_blnTransazioneAttiva", "a_objObjectParam",
                          "a_objElabPianifica", "a_blnLavoro", "a_lngZero", "a_objFineElabora",
                          "a_objTransazioneLavoro", "a_blnOk"}),
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        auto opts = optionsOf(a[4]);
                        // The row is written before the answer is worked out, so a job that is
                        // about to be stopped has its state recorded too. The two state codes are
                        // the caller's.
                        insertStatus(a[0], opts->lavoro().idElaborazione, opts->CodiceSubvoce(), vb::textOf(a[6]),
                                     vb::textOf(a[7]), vb::CLng(a[1].deref()), summary(a[2], a[3]));
                        // A job whose error list holds entries does not go on.
                        a[23].deref().assign(Variant(!utilities::hasEntries(a[2])));
                        return Variant();
                    })
            .method("ChiudiConErrori",
                    list({"a_objNothing1", "a_objNothing2", "a_objTransazione", "a_objElabOpzioni", "a_objElabSystem",
                          "a_vntErrori", "a_vntWarning", "a_enElabActionBKG", "a_blnOk"}),
                    VarType::Empty,
                    [](T&, CallArgs& a) {
                        a[8].deref().assign(Variant(false));
                        // Without a transaction or run options no row can be written; the method
                        // then answers false instead of raising an error.
                        if (!a[2].holdsObject() || !a[3].holdsObject()) return Variant();
                        auto opts = optionsOf(a[3]);
                        const JobStatusCodes closed = statusCodes(JobStatus::ClosedWithErrors);
                        // The codes are fixed here, not taken from the caller. The warnings are
                        // not passed to summary, so an empty error list gives an empty text.
                        insertStatus(a[2], opts->lavoro().idElaborazione, opts->CodiceSubvoce(),
                                     std::string(closed.first), std::string(closed.second),
                                     vb::CLng(a[7].deref()), summary(a[5]));
                        // True means that the closing row was written, and says nothing about the
                        // outcome of the job.
                        a[8].deref().assign(Variant(true));
                        return Variant();
                    })
            .build();
    return info;
}

}  // namespace orv::background
