#include "masterdata/correlation/correlation_frame.h"

#include <array>
#include <exception>

#include "masterdata/tables/table_frame.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/complus/app_server.h"
#include "suite/rights/rights_union.h"

namespace orv::masterdata {

namespace {
bool givenObject(const Variant& v) { return v.isObject() && !v.isNothing(); }

constexpr int32_t kNoRead = static_cast<int32_t>(0x80041DB9);
constexpr int32_t kNoModify = static_cast<int32_t>(0x80041DBA);
constexpr int32_t kNoDelete = static_cast<int32_t>(0x80041DB8);
constexpr int32_t kNoInsert = static_cast<int32_t>(0x80041DB7);
constexpr std::string_view kNoRows = " WHERE 1 = 2";
}  // namespace

// ---- one operation's hold on the frame ----

// The Init an operation made and the close that matches it, on every way out.
class CorrelationFrame::Hold {
public:
    Hold(CorrelationFrame& f, Variant& tr) : f_(f), tr_(tr) {}
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() {
        try {
            close();
        } catch (...) {  // a close on an error path must not hide the error being reported
        }
    }
    void open(Variant& info, Variant& bag, int32_t diritti) {
        f_.init(tr_, info, bag, modo_, diritti);
        opened_ = true;
    }
    void close() {
        if (!opened_) return;
        opened_ = false;
        f_.chiudiConnessione(tr_, modo_, false);
    }

private:
    CorrelationFrame& f_;
    Variant& tr_;
    int32_t modo_ = 0;
    bool opened_ = false;
};

// ---- construction and activation ----

CorrelationFrame::CorrelationFrame(const CorrelationDescriptor& d) : d_(d), texts_(d.tables.size()) {
    context_ = require<complus::ObjectContext>(CreateObjectByClsid(complus::kDefaultContextClsid));
    {
        Variant factory(CreateObject("ORVObjectCache.clsObjectCacheFactory"));
        cache_ = call(factory, "GetObjectCache");
    }
    auto instance = [this](std::string_view progId) {
        std::array<Variant, 1> a{Variant(progId)};
        Variant v = call(cache_, "GetInstance", a);
        if (!givenObject(v)) throw vbError(vberr::ObjectVariableNotSet, {}, std::string(progId));
        return v;
    };
    db_ = instance("ORVDB.clsDB").asObject<IclsDB>();
    util_ = instance("ORVUtilitaAppMTS.clsUtilitaAppMTS").asObject<IclsUtilitaAppMTS>();
    msg_ = instance("ORVMsgAppMTS.clsMsgAppMTS").asObject<IclsMsgAppMTS>();
    plugins_ = instance(plugins::kManagerProgId).asObject<plugins::IclsPlugInManager>();
    plugins_->RegistraClasse(std::string(d_.progId));
    events_ = instance(events::kManagerProgId).asObject<events::IclsManager>();
    for (const CorrelationTable& t : d_.tables) tables_.push_back(instance(t.tableObject).asObject<IBusinessObject>());
    Variant v = instance(d_.validator);
    validator_ = v.asObject<validation::IclsVcCorrelazione>();
    validatorSdk_ = v.asUnknown();
}

CorrelationFrame::~CorrelationFrame() {
    plugins_ = {};
    events_ = {};
    db_ = {};
    util_ = {};
    msg_ = {};
    tables_.clear();
    validator_ = {};
    validatorSdk_ = {};
    if (!attivato_) {
        Variant none = Variant::nothing();
        try {
            chiudiConnessione(none, 0, true);
        } catch (...) {
        }
    }
    context_ = {};
    cache_ = Variant();
}

void CorrelationFrame::activate() {
    context_ = {};
    context_ = complus::appServer()->GetObjectContext();
    attivato_ = true;
    numeroInit_ = 0;
    livello_ = 0;
}

void CorrelationFrame::deactivate() { context_ = {}; }

Variant CorrelationFrame::createInstance(std::string_view progId) {
    if (context_) return context_->CreateInstance(progId);
    return Variant(CreateObject(progId));
}

void CorrelationFrame::voteComplete() {
    if (context_) context_->SetComplete();
}

void CorrelationFrame::voteAbort() {
    if (context_) context_->SetAbort();
}

// ---- the call frame ----

void CorrelationFrame::gatherRights(Variant& tr, Variant& info) {
    auto service = CreateObjectAs<rights::IclsProfiliUtenti>(rights::kServiceProgId);
    auto unione = CreateObjectAs<rights::IclsAbilitazioniProfiliUtenti>(rights::kRightsProgId);
    rights::unisciAbilitazioni(*service, tr, info, d_.functions, *unione);
    rights_ = unione;
}

void CorrelationFrame::buildTexts() {
    for (size_t i = 0; i < texts_.size(); ++i)
        for (SqlPart p : {SqlPart::Select, SqlPart::From, SqlPart::Where}) texts_[i][idx(p)] = baseText(i, p);
    extendTexts();
}

void CorrelationFrame::extendTexts() {
    for (size_t i = 0; i < texts_.size(); ++i)
        for (size_t p = 0; p < 3; ++p)
            for (std::string_view piece : d_.tables[i].extension[p]) texts_[i][p] += piece;
}

void CorrelationFrame::init(Variant& tr, Variant& info, Variant& bag, int32_t& modo, int32_t diritti) {
    const int32_t countBefore = numeroInit_;
    // 2: the rights, at the first Init (or when none are held).
    if (numeroInit_ == 0) {
        gatherRights(tr, info);
    } else if (!rights_) {
        gatherRights(tr, info);
        numeroInit_ = 0;
    }
    const bool given = givenObject(tr);
    bool opened = false, modeSaved = false, deeper = false;
    modo = 0;
    try {
        bool flag = false;
        if (given) {  // 3
            flag = vb::CBool(getProperty(tr, "InfoSystemDaTransazione"));
            modo = db_->ApriCn(tr, "");
            opened = true;
        }
        if (given && !givenObject(info) && flag)  // 4
            util_->ValorizzaInfoSystemDaTransazione(tr, info, false, Variant::nothing());
        if (given && livello_ == 0 && modoTransazione_ == -1) {  // 5
            modoTransazione_ = vb::CLng(getProperty(tr, "TipoUpdateBatch"));
            modeSaved = true;
            letProperty(tr, "TipoUpdateBatch", Variant(int32_t{2}));
        }
        ++livello_;  // 6
        deeper = true;
        // 7: the rights asked, in this order, each raised with its number alone.
        if ((diritti & corr::kRead) && !rights_->Lettura()) throw ComError(kNoRead, {});
        if ((diritti & corr::kModify) && !rights_->Modifica()) throw ComError(kNoModify, {});
        if ((diritti & corr::kDelete) && !rights_->Cancellazione()) throw ComError(kNoDelete, {});
        if ((diritti & corr::kInsert) && !rights_->Inserimento()) throw ComError(kNoInsert, {});
        if (numeroInit_ == 0) buildTexts();  // 8
        if (!givenObject(bag)) bag = validator_->NuovoObjectParam(tr, info);  // 9
        ++numeroInit_;  // 10
    } catch (...) {
        // Undo what this Init did, so that no close is owed for it.
        if (deeper) --livello_;
        if (modeSaved) {
            try {
                letProperty(tr, "TipoUpdateBatch", Variant(modoTransazione_));
            } catch (...) {
            }
            modoTransazione_ = -1;
        }
        if (opened) {
            try {
                db_->ChiudiCn(tr, modo);
            } catch (...) {
            }
        }
        modo = 0;
        numeroInit_ = countBefore;
        throw;
    }
}

void CorrelationFrame::chiudiConnessione(Variant& tr, int32_t modo, bool reset) {
    if (reset)
        livello_ = 0;
    else if (livello_ > 0)
        --livello_;
    const bool given = givenObject(tr);
    if (given && livello_ == 0 && modoTransazione_ != -1) {
        const int32_t saved = modoTransazione_;
        modoTransazione_ = -1;
        letProperty(tr, "TipoUpdateBatch", Variant(saved));
    }
    if (reset)
        numeroInit_ = 0;
    else if (numeroInit_ >= 1 && !attivato_)
        numeroInit_ = 1;
    else if (numeroInit_ > 0)
        --numeroInit_;
    if (numeroInit_ == 0) firstUseEnded();
    if (given) db_->ChiudiCn(tr, modo);
}

// ---- SQL texts ----

std::string CorrelationFrame::baseText(size_t table, SqlPart part) const {
    const CorrelationTable& t = d_.tables[table];
    switch (part) {
        case SqlPart::Select:
            return selectText(t);
        case SqlPart::From:
            return std::string(t.from);
        case SqlPart::Where:
            return std::string(t.where);
    }
    return {};
}

std::string CorrelationFrame::readText(size_t table) const {
    return cachedText(table, SqlPart::Select) + cachedText(table, SqlPart::From) + cachedText(table, SqlPart::Where);
}

// ---- helpers ----

Ref<ado::Recordset> CorrelationFrame::rsAt(const Variant& array, size_t i) {
    const Variant& a = array.deref();
    if (!a.isArray()) return {};
    const SafeArray& sa = a.asArray();
    if (!sa.allocated()) return {};
    const int32_t at = sa.lbound() + static_cast<int32_t>(i);
    if (at > sa.ubound()) return {};
    const Variant& v = sa.at(at).deref();
    if (!v.isObject()) return {};
    return v.asObject<ado::Recordset>();
}

void CorrelationFrame::setRsAt(Variant& array, size_t i, const Ref<ado::Recordset>& rs) {
    SafeArray& sa = array.asArray();
    sa.set(sa.lbound() + static_cast<int32_t>(i), rs ? Variant(rs) : Variant::nothing());
}

Variant CorrelationFrame::newArray(size_t n) {
    SafeArray a(0, static_cast<int32_t>(n) - 1);
    for (size_t i = 0; i < n; ++i) a.set(static_cast<int32_t>(i), Variant::nothing());
    return Variant(std::move(a));
}

std::string CorrelationFrame::messageText(const ComError& e) {
    if (e.number() <= static_cast<int32_t>(0x80040000)) return e.description();
    int32_t numero = e.number();
    return vb::CStr(msg_->TestoMessaggio(numero, "", "", e.description(), ""));
}

void CorrelationFrame::addEntry(Variant& errori, const ComError& e) {
    util_->AggiungiErrore(errori, e.number(), messageText(e), e.source(), "", Variant(true), Variant(int32_t{0}));
}

void CorrelationFrame::appendCheck(SaveState& s, const Variant& result) {
    if (!result.deref().isArray()) throw vbError(vberr::TypeMismatch, "a check returned no error array");
    util_->AccodaErrori(s.own, result);
}

bool CorrelationFrame::blocking(const Variant& warning, bool bloccanti) {
    return bloccanti && !warning.isMissing() && util_->EsistonoWarning(warning);
}

// ---- read and new ----

struct CorrelationFrame::Ending {
    CorrelationFrame& f;
    Variant& tr;
    Variant& errori;
    Variant& warning;
    bool bloccanti;
    bool attiva;
    bool owned = false;
    bool failed = false;

    void begin() {
        if (attiva) return;
        f.db_->IniziaTransazione(tr);
        owned = true;
    }
    // Error capture: one entry, and the own transaction rolled back.
    void capture() {
        const ComError e = currentError();
        f.addEntry(errori, e);
        failed = true;
        if (owned) {
            owned = false;
            try {
                f.db_->TerminaTransazione(tr, false);
            } catch (...) {
            }
            f.voteAbort();
        }
    }
    // The standard ending up to the close.
    void finish() {
        const bool warnings = !warning.isMissing() && f.util_->EsistonoWarning(warning);
        const bool errors = !errori.isMissing() && f.util_->EsistonoErrori(errori);
        if (owned) {
            owned = false;
            const bool rollback = errors || (warnings && bloccanti);
            try {
                f.db_->TerminaTransazione(tr, !rollback);
            } catch (...) {
                capture();
                if (!rollback) {
                    try {
                        f.db_->TerminaTransazione(tr, false);
                    } catch (...) {
                    }
                    f.voteAbort();
                }
                return;
            }
            rollback ? f.voteAbort() : f.voteComplete();
        } else if (!failed) {
            f.voteComplete();
        }
    }
};

Variant CorrelationFrame::leggi(Variant& tr, const Variant& chiavi, const Variant& infoIn, Variant& errori,
                                Variant& warning, bool bloccanti, Variant& bag, bool attiva) {
    Variant info = infoIn;
    Variant working = newArray(1);  // 1
    Variant result = working;
    Hold hold(*this, tr);
    Ending end{*this, tr, errori, warning, bloccanti, attiva};
    try {
        hold.open(info, bag, corr::kRead);  // 2
        end.begin();                        // 3
        Variant keys = chiavi;
        plugins_->PrimaDiLeggi(tr, info, keys, errori, warning, bloccanti, bag, attiva);  // 4
        working = newArray(tableCount());                                                 // 5
        for (size_t i = 0; i < tableCount(); ++i)                                         // 6
            setRsAt(working, i,
                    tables_[i]->LeggiRecords(tr, readText(i), info, chiavi, errori, warning, bloccanti, bag));
        plugins_->DopoLeggi(tr, info, keys, working, errori, warning, bloccanti, bag, attiva);  // 7
    } catch (...) {
        end.capture();
    }
    end.finish();  // 8
    if (!end.failed) result = working;
    hold.close();
    return result;
}

Variant CorrelationFrame::nuovo(Variant& tr, const Variant& infoIn, Variant& errori, Variant& warning, bool bloccanti,
                                Variant& bag, bool attiva) {
    Variant info = infoIn;
    Variant working = newArray(tableCount());  // 1
    Variant result = working;
    Hold hold(*this, tr);
    Ending end{*this, tr, errori, warning, bloccanti, attiva};
    try {
        hold.open(info, bag, corr::kInsert);  // 2
        end.begin();                          // 3
        plugins_->PrimaDiNuovo(tr, info, errori, warning, bloccanti, bag, attiva);  // 4
        const std::string master =
            cachedText(0, SqlPart::Select) + cachedText(0, SqlPart::From) + std::string(kNoRows);
        setRsAt(working, 0, tables_[0]->LeggiRecordsetVuoto(tr, info, master, errori, warning, bloccanti, bag));  // 5
        for (size_t i = 1; i < tableCount(); ++i) {  // 6
            const std::string sql =
                cachedText(i, SqlPart::Select) + cachedText(i, SqlPart::From) + std::string(kNoRows);
            setRsAt(working, i,
                    tables_[i]->LeggiRecords(tr, sql, info, Variant::missing(), errori, warning, bloccanti, bag));
        }
        plugins_->DopoNuovo(tr, info, working, errori, warning, bloccanti, bag, attiva);  // 7
    } catch (...) {
        end.capture();
    }
    end.finish();  // 8
    if (!end.failed) result = working;
    hold.close();
    return result;
}

// ---- metadata ----

Variant CorrelationFrame::elencoTabelle(Variant& tr, const Variant& infoIn, Variant& bag) {
    Variant info = infoIn;
    Hold hold(*this, tr);
    hold.open(info, bag, corr::kNone);
    Variant list = validator_->ElencoTabelle(tr, bag);
    hold.close();
    voteComplete();
    return list;
}

int16_t CorrelationFrame::posizioneTabella(const std::string& nome, Variant& tr, const Variant& info, Variant& bag) {
    Variant list = elencoTabelle(tr, info, bag);
    int16_t position = 0;
    const SafeArray& a = list.deref().asArray();
    if (a.allocated()) {
        const std::string wanted = vb::UCase(nome);
        for (int32_t i = a.lbound(); i <= a.ubound(); ++i)
            if (vb::UCase(vb::CStr(a.at(i))) == wanted) position = static_cast<int16_t>(i);
    }
    voteComplete();
    return position;
}

Variant CorrelationFrame::elencoCampi(Variant& tr, const std::string& tabella, const Variant& infoIn, Variant& bag) {
    Variant result(SafeArray(0, -1, VarType::String));
    for (const CorrelationTable& t : d_.tables) {
        if (t.name != tabella) continue;
        Variant info = infoIn;
        Hold hold(*this, tr);
        hold.open(info, bag, corr::kNone);
        Variant names = validator_->ElencoCampi(tr, tabella, info, bag);
        std::vector<std::string> texts;
        const Variant& n = names.deref();
        if (n.isArray() && n.asArray().allocated())
            for (int32_t i = n.asArray().lbound(); i <= n.asArray().ubound(); ++i)
                texts.push_back(vb::CStr(n.asArray().at(i)));
        result = Variant(SafeArray::ofStrings(texts));
        hold.close();
        voteComplete();
        break;
    }
    voteComplete();
    return result;
}

Variant CorrelationFrame::campiChiave(Variant& tr, const std::string& tabella, const Variant& infoIn, Variant& bag) {
    Variant info = infoIn;
    Hold hold(*this, tr);
    hold.open(info, bag, corr::kNone);
    Variant result(SafeArray(0, -1, VarType::String));
    for (size_t i = 0; i < tableCount(); ++i) {
        if (d_.tables[i].name != tabella) continue;
        result = tables_[i]->CampiChiave(bag);
        break;
    }
    hold.close();
    voteComplete();
    return result;
}

void CorrelationFrame::valorizzaDatiValuta(Variant& tr, Variant& gestInfo) {
    if (!givenObject(gestInfo)) util_->ValorizzaGestVal(gestInfo, tr);
}

// ---- document-archive entry ----

std::string CorrelationFrame::documentale(Variant& tr, const Variant& infoIn, Variant& recordsets, Variant& bag,
                                          const std::string& operazione) {
    Variant info = infoIn;
    std::string codice;
    if (!util_->ArchivioDocumentaleAttivo(tr, info, std::string(d_.progId), codice)) return {};  // 1
    Variant tabelle = elencoTabelle(tr, info, bag);                                                // 2
    Variant none = Variant::nothing();
    Variant chiavi = campiChiave(tr, vb::CStr(tabelle.deref().asArray().at(tabelle.deref().asArray().lbound())),
                                 none, bag);  // 3
    Variant opzioni(CreateObject("ORVSystem.clsElabOpzioni"));  // 4
    letProperty(opzioni, "CodiceSubvoce", Variant(codice));
    util_->ValorizzaArchivioGenerico(opzioni, tr, info, recordsets, chiavi);  // 5
    const std::string id = util_->NuovoGuid();                               // 6
    Variant archivio = getProperty(opzioni, "ArchivioGenerico");             // 7
    std::string primo = vb::CStr(getProperty(archivio, "PrimoTesto"));
    const std::string secondo = vb::CStr(getProperty(archivio, "SecondoTesto"));
    std::string dati;
    Variant emptyBag = Variant::nothing();
    util_->InserisciElaborazioneArchivio(tr, info, id, primo, dati, "", "GenericArchive", "", emptyBag, operazione,
                                         secondo);  // 8
    return id;                                      // 9
}

// ---- save ----

void CorrelationFrame::saveChecks(SaveState& s) {
    auto name = [&](size_t i) { return vb::CStr(s.tabelle.deref().asArray().at(static_cast<int32_t>(i))); };
    const size_t n = tableCount();
    for (size_t i = 0; i < n; ++i) {  // 16
        Ref<ado::Recordset> rs = rsAt(s.working, i);
        if (!rs || rs->RecordCount() <= 0) continue;
        const std::string table = name(i);
        Ref<ado::Recordset> clone = rs->Clone(-1);
        Variant cloneV(clone);
        clone->setFilter(Variant(int32_t{1}));
        if (!showsNoRow(*clone) && s.has(corr::kCheckRowFirst)) {
            for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
                if (clone->Status() == 4) continue;
                Variant bm = clone->Bookmark();
                appendCheck(s, validator_->ValidaRigaPrima(table, cloneV, s.warning, s.gestVal, s.info, s.tr, bm,
                                                           s.bag));
                clone->setBookmark(bm);
            }
        }
        clone->setFilter(Variant(int32_t{0}));
        if (s.has(corr::kCheckTableBefore)) {
            if (!showsNoRow(*clone)) clone->MoveFirst();
            appendCheck(s, validator_->ValidaTabellaPrima(table, cloneV, s.warning, s.gestVal, s.info, s.tr, s.bag));
        }
    }
    if (s.has(corr::kCheckCrossBefore))  // 17
        appendCheck(s, validator_->ValidaIncrociPrima(s.working, s.warning, s.gestVal, s.info, s.tr, s.bag));
    for (size_t i = 0; i < n; ++i) {  // 18
        Ref<ado::Recordset> rs = rsAt(s.working, i);
        if (!rs || rs->RecordCount() <= 0) continue;
        const std::string table = name(i);
        Ref<ado::Recordset> clone = rs->Clone(-1);
        Variant cloneV(clone);
        clone->setFilter(Variant(int32_t{1}));
        if (!showsNoRow(*clone)) {
            for (clone->MoveFirst(); !clone->Eof(); clone->MoveNext()) {
                if (clone->Status() == 4) continue;
                if (s.has(corr::kCheckRow))
                    appendCheck(s, validator_->ValidaRiga(table, cloneV, s.warning, s.gestVal, s.info, s.tr, s.bag));
                if (s.has(corr::kCheckRowBookmark)) {
                    Variant bm = clone->Bookmark();
                    appendCheck(s, validator_->ValidaRigaBookmark(table, cloneV, s.warning, s.gestVal, s.info, s.tr,
                                                                  bm, s.bag));
                }
            }
        }
        clone->setFilter(Variant(int32_t{0}));
        if (!showsNoRow(*clone)) clone->MoveFirst();
        if (s.has(corr::kCheckTableAfterRows))
            appendCheck(s, validator_->ValidaTabellaDopo(table, cloneV, s.warning, s.gestVal, s.info, s.tr, s.bag));
    }
    if (s.has(corr::kCheckCrossAfter))  // 19
        appendCheck(s, validator_->ValidaIncrociDopo(s.working, s.warning, s.gestVal, s.info, s.tr, s.bag));
}

void CorrelationFrame::writeTable(SaveState& s, size_t i, const Variant* keys) {
    Ref<ado::Recordset> rs = rsAt(s.working, i);
    if (!rs) throw vbError(vberr::ObjectVariableNotSet);
    const std::vector<std::string> keyColumns = words(d_.tables[i].requeryKeys);
    Variant kept = rs->Filter();  // b
    rs->setFilter(Variant(int32_t{1}));
    if (!showsNoRow(*rs)) {
        rs->setFilter(kept);  // c
        if (keys) {
            s.keys = *keys;
        } else {
            s.keys = newArray(keyColumns.size());  // a
            const bool none = showsNoRow(*rs);
            for (size_t k = 0; k < keyColumns.size(); ++k)
                s.keys.asArray().set(static_cast<int32_t>(k),
                                     none ? Variant(Null{}) : rs->Fields(Variant(keyColumns[k])).Value());
        }
        const std::string name = vb::CStr(s.tabelle.deref().asArray().at(static_cast<int32_t>(i)));
        rs->setProperty("Unique Table", Variant(name));  // d
        beforeTableCall(s, i, *rs);
        Ref<ado::Recordset> back = tables_[i]->Salva(s.tr, rs, s.own, s.azioneTabella, s.warning, s.gestVal, s.info,
                                                     s.bloccanti, s.keys, readText(i), s.bag);  // e
        if ((s.azioneTabella & corr::kRequery) == corr::kRequery) setRsAt(s.working, i, back);
        if (util_->EsistonoErrori(s.own)) throw SaveFailure{SaveStop::PathA};  // f
    }
    if (Ref<ado::Recordset> now = rsAt(s.working, i)) now->setFilter(Variant(int32_t{0}));  // g
}

void CorrelationFrame::pathAIfErrors(SaveState& s) {
    if (util_->EsistonoErrori(s.own)) throw SaveFailure{SaveStop::PathA};
}

void CorrelationFrame::writeTables(SaveState& s) {
    for (size_t i = 0; i < tableCount(); ++i) writeTable(s, i);
}

void CorrelationFrame::saveWrite(SaveState& s) {
    s.azioneTabella = corr::kWrite + (s.azione & corr::kRequery);  // 22
    Ref<ado::Recordset> master = rsAt(s.working, 0);
    if (s.has(corr::kWrite) && master && !showsNoRow(*master)) {  // 23
        if (!s.attiva) {                                           // 24
            db_->IniziaTransazione(s.tr);
            s.owned = true;
        }
        prepareRows(s);  // 25
        plugins_->PrimaDiSalva(s.tr, s.info, s.working, s.attiva, s.azioneTabella, s.own, s.warning, s.gestVal,
                               s.bloccanti, s.bag, s.eventiPlugIn);  // 26
        // Blocking warnings the hook added refuse the save here, as the gate
        // would have: the table objects would skip their writes while the
        // save went on to commit and archive an unwritten record.
        if (!util_->EsistonoErrori(s.own) && blocking(s.warning, s.bloccanti)) throw SaveFailure{SaveStop::Refused};
        writeTables(s);  // 27
        plugins_->DopoSalva(s.tr, s.info, s.working, s.attiva, s.azioneTabella, s.own, s.warning, s.gestVal,
                            s.bloccanti, s.bag, s.eventiPlugIn);  // 28
        if (!util_->EsistonoErrori(s.own) && !blocking(s.warning, s.bloccanti)) {  // 29
            Variant caller0(rsAt(s.arrayRs, 0));
            Ref<events::IclsListaEventi> lista =
                events_->ListaEventi(s.tr, s.info, caller0, std::string(d_.progId), true, s.statoMaster);
            auto plugInList = s.eventiPlugIn.asObject<events::IclsListaEventi>();
            const bool any = (lista && lista->Conta() > 0) || (plugInList && plugInList->Conta() > 0);
            if (any) {
                Variant working0(rsAt(s.working, 0));
                const std::string rif = events_->RiferimentoRecord(s.tr, s.info, working0, std::string(d_.progId));
                events_->SollevaEventi(s.tr, s.info, rif, std::string(d_.progId), s.working, s.tabelle,
                                       lista ? Variant(lista) : Variant::nothing(), s.eventiPlugIn, s.own, s.warning);
            }
            lista = {};
            if (util_->EsistonoErrori(s.own)) throw SaveFailure{SaveStop::PathB};
        }
        const std::string id = documentale(s.tr, s.info, s.working, s.bag, "0");  // 30
        if (util_->EsistonoErrori(s.own)) throw SaveFailure{SaveStop::PathB};
        if (s.owned) {  // 31
            db_->TerminaTransazione(s.tr, true);
            s.owned = false;
            s.committed = true;
        }
        written_ = true;
        if (!id.empty()) util_->PassoDopoCommit(s.tr, s.info, id, s.errori, s.warning, s.attiva);  // 32
    }
    if (!util_->EsistonoErrori(s.errori)) {  // 33
        Variant emptyBag = Variant::nothing();
        Variant tabelle = elencoTabelle(s.tr, s.info, emptyBag);
        Variant messaggi(msg_);
        bool flag = false;
        util_->PassoDopoSalvataggio(s.entries, s.errori, s.tr, s.info, tabelle, messaggi, 0, flag);
        if (givenObject(messaggi)) msg_ = messaggi.asObject<IclsMsgAppMTS>();
    }
}

Variant CorrelationFrame::salva(Variant& tr, Variant& arrayRs, bool attiva, int32_t azione, Variant& errori,
                                Variant& warning, Variant& gestVal, const Variant& info, bool bloccanti, Variant& bag) {
    SaveState s{tr, arrayRs, attiva, azione, azione, errori, warning, gestVal, info, bloccanti, bag};
    written_ = false;
    // 1 (before the trap: a missing master recordset reaches the caller)
    s.eventiPlugIn = Variant(CreateObject(events::kListProgId));
    Ref<ado::Recordset> master = rsAt(arrayRs, 0);
    if (!master) throw vbError(vberr::ObjectVariableNotSet);
    s.statoMaster = showsNoRow(*master) ? 0 : master->Status();
    adjustBeforeTrap(s);  // 2

    Hold hold(*this, tr);
    Variant result(SafeArray(0, -1));
    // Hands back `array`: the copies, or the working array once the rows are committed.
    auto failedBack = [&] { return s.committed ? s.working : s.copies; };
    try {
        try {
            int32_t diritti = corr::kModify;  // 3
            if (!showsNoRow(*master))
                diritti = s.statoMaster == 1 ? corr::kInsert : s.statoMaster == 4 ? corr::kDelete : corr::kModify;
            hold.open(s.info, bag, diritti);
            valorizzaDatiValuta(tr, gestVal);          // 4
            s.tabelle = elencoTabelle(tr, s.info, bag);  // 5
            adjustAfterInit(s);                          // 6
            const size_t n = tableCount();               // 7
            s.working = newArray(n);
            s.copies = newArray(n);
            for (size_t i = 0; i < n; ++i) setRsAt(s.working, i, rsAt(arrayRs, i));
            s.arrays = true;
            if (s.has(corr::kKeepCopies)) {  // 8
                for (size_t i = 0; i < n; ++i) {
                    Variant copy = Variant::nothing();
                    util_->CopiaRecordset(Variant(rsAt(s.working, i)), copy, 0, "");
                    s.copies.asArray().set(static_cast<int32_t>(i), copy);
                }
            }
            result = s.working;                          // 9
            util_->PassoPrimaDeiControlli(s.working);    // 10
            if (s.has(corr::kCheckRecord))               // 11
                appendCheck(s, validator_->ValidaRecord(tr, s.info, bag, s.working));
            if (s.has(corr::kFillDetailKeys)) fillDetailKeys(s);  // 12
            if (s.has(corr::kCheckKeys)) appendCheck(s, validator_->ValidaChiavi(tr, s.working));  // 13
            prepareBeforeChecks(s);  // 14
            s.entries = s.working;   // 15
            saveChecks(s);           // 16-19
            if (s.azioneCaller == corr::kValidateOnly) {  // 20
                hold.close();
                errori = s.own;
                return s.working;
            }
            if (util_->EsistonoErrori(s.own) || blocking(warning, bloccanti)) throw SaveFailure{SaveStop::Refused};  // 21
            saveWrite(s);  // 22-33
        } catch (const SaveFailure&) {
            throw;
        } catch (...) {
            // A raised error: its entry on the own list, then path B.
            const ComError e = currentError();
            addEntry(s.own, e);
            throw SaveFailure{SaveStop::PathB};
        }
    } catch (const SaveFailure& f) {
        errori = s.own;
        switch (f.path) {
            case SaveStop::Refused:  // 21
                if (s.owned) {
                    s.owned = false;
                    db_->TerminaTransazione(tr, false);
                }
                if (!attiva) voteAbort();
                break;
            case SaveStop::PathA:
                if (s.owned) {
                    s.owned = false;
                    db_->TerminaTransazione(tr, false);
                    voteAbort();
                } else {
                    voteComplete();
                }
                break;
            case SaveStop::PathB:
            case SaveStop::None:
                if (s.owned) {
                    s.owned = false;
                    try {
                        db_->TerminaTransazione(tr, false);
                    } catch (...) {
                    }
                    voteAbort();
                }
                break;
        }
        result = s.arrays ? failedBack() : Variant(SafeArray(0, -1));
        hold.close();
        return result;
    }
    // 34
    if (s.owned) {
        s.owned = false;
        const bool rollback = util_->EsistonoErrori(errori) || blocking(warning, bloccanti);
        db_->TerminaTransazione(tr, !rollback);
        rollback ? voteAbort() : voteComplete();
    } else {
        voteComplete();
    }
    hold.close();
    return s.working;
}

// ---- delete ----

void CorrelationFrame::cancella(Variant& tr, Variant& arrayRs, bool attiva, Variant& errori, Variant& warning,
                                const Variant& infoIn, bool bloccanti, Variant& bag) {
    Variant info = infoIn;
    Variant eventi(CreateObject(events::kListProgId));  // 1
    Hold hold(*this, tr);
    const size_t n = tableCount();
    Variant refs = newArray(n), copies = newArray(n);
    bool copiesMade = false, owned = false, failed = false;
    Variant kept;
    auto putCopiesBack = [&] {
        for (size_t i = 0; i < n; ++i) setRsAt(arrayRs, i, rsAt(copies, i));
    };
    try {
        hold.open(info, bag, corr::kDelete);  // 2
        for (size_t i = 0; i < n; ++i) {      // 3
            setRsAt(refs, i, rsAt(arrayRs, i));
            Variant copy = Variant::nothing();
            util_->CopiaRecordset(Variant(rsAt(arrayRs, i)), copy, 0, "");
            copies.asArray().set(static_cast<int32_t>(i), copy);
        }
        copiesMade = true;
        Ref<ado::Recordset> master = rsAt(arrayRs, 0);  // 4
        if (!master) throw vbError(vberr::ObjectVariableNotSet);
        kept = master->Filter();
        master->setFilter(Variant(int32_t{0}));
        if (!showsNoRow(*master)) {  // 5
            if (!attiva) {           // 6
                db_->IniziaTransazione(tr);
                owned = true;
            }
            beforeDeleteHook(arrayRs);                                                                // 7
            plugins_->PrimaDiCancella(tr, info, refs, attiva, errori, warning, bloccanti, bag, eventi);  // 8
            Variant tabelle = elencoTabelle(tr, info, bag);
            for (size_t k = n; k-- > 0;) {  // 9
                Ref<ado::Recordset> rs = rsAt(arrayRs, k);
                if (!rs) throw vbError(vberr::ObjectVariableNotSet);
                rs->setProperty("Unique Table", tabelle.deref().asArray().at(static_cast<int32_t>(k)));
                tables_[k]->Cancella(tr, rs, errori, warning, info, bloccanti, bag);
            }
            afterTableDeletes(tr, copies);  // 10
            if (!util_->EsistonoErrori(errori)) {  // 11
                Variant emptyBag = Variant::nothing();
                Variant nomi = elencoTabelle(tr, info, emptyBag);
                Variant messaggi(msg_);
                bool flag = false;
                util_->PassoDopoSalvataggio(refs, errori, tr, info, nomi, messaggi, 0, flag);
                if (givenObject(messaggi)) msg_ = messaggi.asObject<IclsMsgAppMTS>();
            }
            plugins_->DopoCancella(tr, info, refs, attiva, errori, warning, bloccanti, bag, eventi);  // 12
            bool archive = true;
            if (!util_->EsistonoErrori(errori) && !blocking(warning, bloccanti)) {  // 13
                Variant copy0(rsAt(copies, 0));
                Ref<events::IclsListaEventi> lista =
                    events_->ListaEventi(tr, info, copy0, std::string(d_.progId), false, 8);
                auto plugInList = eventi.asObject<events::IclsListaEventi>();
                if ((lista && lista->Conta() > 0) || (plugInList && plugInList->Conta() > 0)) {
                    const std::string rif = events_->RiferimentoRecord(tr, info, copy0, std::string(d_.progId));
                    events_->SollevaEventi(tr, info, rif, std::string(d_.progId), copies, tabelle,
                                           lista ? Variant(lista) : Variant::nothing(), eventi, errori, warning);
                }
                if (util_->EsistonoErrori(errori)) archive = false;
            }
            std::string id;
            if (archive) id = documentale(tr, info, copies, bag, "3");  // 14
            if (util_->EsistonoErrori(errori)) {                        // 15 a
                putCopiesBack();
                if (owned) {
                    owned = false;
                    db_->TerminaTransazione(tr, false);
                    voteAbort();
                }
                failed = true;
            } else if (!blocking(warning, bloccanti)) {  // b
                voteComplete();
                if (owned) {
                    owned = false;
                    db_->TerminaTransazione(tr, true);
                }
                if (!id.empty()) util_->PassoDopoCommit(tr, info, id, errori, warning, attiva);
            } else {  // c
                putCopiesBack();
                if (owned) {
                    owned = false;
                    db_->TerminaTransazione(tr, false);
                }
            }
        }
    } catch (...) {
        const ComError e = currentError();
        addEntry(errori, e);
        if (copiesMade) putCopiesBack();
        if (owned) {
            owned = false;
            try {
                db_->TerminaTransazione(tr, false);
            } catch (...) {
            }
            voteAbort();
        }
        failed = true;
    }
    if (!failed) {  // 16
        voteComplete();
        if (Ref<ado::Recordset> master = rsAt(arrayRs, 0)) master->setFilter(kept);
    }
    hold.close();
}

}  // namespace orv::masterdata
