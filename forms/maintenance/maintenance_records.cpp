// The record operations of the maintenance form: positioning, navigation and
// restore, the new record, the save and the delete, and the display of a
// record in the field wrappers.
#include "forms/maintenance/error_array.h"
#include "forms/common/late_binding.h"
#include "forms/maintenance/maintenance_form.h"
#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/toolbar.h"

namespace orv::maintenance {
using namespace latebound;

using namespace orv::forms;
using namespace orv::vb;

namespace {

// Tells step whether the caller has a current row. Empty, Null, an empty string and a numeric zero
// all count as no bookmark. The string "0" is a bookmark, because strings are tested only for
// their length.
bool emptyBookmark(const Variant& v) {
    const Variant& d = v.deref();
    if (d.isEmpty() || d.isNull()) return true;
    if (d.isString()) return d.asString().empty();
    return IsNumeric(d) && CDbl(d) == 0;
}
// Takes the value behind a by-reference Variant, so that the copy no longer follows the caller's
// variable when that changes.
Variant copyOf(const Variant& v) { return v.deref(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Display

void MaintenanceForm::RecordAControlli() {
    // Shows the current record in the field wrappers. A handler of the Pre event can cancel the
    // filling, but the Post event is fired in either case, so its handlers cannot assume that the
    // fields were loaded.
    i_Stato_AbilitaDisabilitaGestioniCorrelate();
    // From the second display on, the enabling state noted in the snapshot is put back first, so
    // that what was switched off for the previous record does not stay off for this one.
    if (shownOnce_ && snapshot_.holdsObject() && rights_.holdsObject())
        letProperty(rights_, "StatoAbilitazioni", getProperty(snapshot_, "StatoAbilitazioni"));
    nuovoArchivio();  // a document chosen for the record shown before is not filed with this one, cancelled load or not
    Variant cancel(false);
    std::vector<Variant> pre{byRef(cancel)};
    fire("VBARecordAControlliPre", pre);
    if (!CBool(cancel)) {
        i_Stato->setInCaricamento(true);
        // The destructor lowers the loading flag even when CampiDaRecord throws. Left raised, it
        // would make AbilitaCampiChiave return without doing anything from then on.
        struct Loaded {
            clsGestStato& s;
            ~Loaded() { s.setInCaricamento(false); }
        } loaded{*i_Stato};
        CampiDaRecord();
    }
    std::vector<Variant> post;
    fire("VBARecordAControlliPost", post);
}

// Attaches the wrappers to the current recordset without the full display of RecordAControlli.
// Salva uses it after a failure, when the fields have to be tied to the record again.
void MaintenanceForm::BindControls() {
    // i_arstRecord is the one-element array that Salva and Cancella pass on, so it is rebuilt here
    // to hold the same recordset the wrappers are bound to.
    i_arstRecord = oneRecordset(i_rstCorrente);
    Variant cancel(false);
    std::vector<Variant> pre{byRef(i_arstRecord), byRef(cancel)};
    fire("VBABindControlsPre", pre);
    // A recordset without a current row (a zoom's empty grid) has nothing to show.
    if (!CBool(cancel) && i_rstCorrente && !i_rstCorrente->Bof() && !i_rstCorrente->Eof())
        for (auto& w : bound_) w->bindRecordset(i_rstCorrente);
    std::vector<Variant> post{byRef(i_arstRecord)};
    fire("VBABindControlsPost", post);
}

// Rebuilds ValoriChiave from the key columns of a recordset that must have a current row. Without
// a recordset or key names the old keys are kept.
void MaintenanceForm::ImpostaVettoreValoriChiave(const Ref<ado::Recordset>& rs) {
    if (!rs) return;
    std::vector<std::string> keys;
    // The names come either as an array or as one comma-separated string. "cod_a, cod_b" is split
    // and trimmed into two names and gives an array with bounds 0 to 1, in that order.
    const Variant k = keyNames();
    if (k.isArray() && k.asArray().allocated())
        for (int32_t i = k.asArray().lbound(); i <= k.asArray().ubound(); ++i) keys.push_back(CStr(k.asArray().at(i)));
    else if (k.isString())
        for (const auto& s : pieces(k.asString(), ",")) keys.push_back(Trim(s));
    if (keys.empty()) return;
    SafeArray v(0, static_cast<int32_t>(keys.size()) - 1);
    for (size_t i = 0; i < keys.size(); ++i) v.set(static_cast<int32_t>(i), rs->Fields(Variant(keys[i])).Value());
    ValoriChiave = Variant(std::move(v));
}

// ---------------------------------------------------------------------------------------------
// Positioning

bool MaintenanceForm::ControlloAttivoValido() {
    // Runs the validation of the active control. An invalid property value raised on the way is an
    // answer, false; another COM error is passed on to the caller.
    try {
        return validateControls();
    } catch (const ComError& e) {
        if (e.number() == vberr::InvalidPropertyValue) return false;
        throw;
    }
}

// Moves the form to the record with the given keys. The state decides whether the question about
// unsaved changes speaks of a new or of an existing record.
bool MaintenanceForm::Sincronizza(Variant& chiavi, Variant* errori, Variant* warning, bool bloccanti, Variant& bagArg) {
    return SincronizzaRecord(chiavi, errori, warning, bloccanti, bagArg,
                             i_Stato->Stato() == stato::NuovoModificato ? msg::SpostaNuovo : msg::SpostaEsistente, false);
}

// Reads the present record again and drops the changes. It works on a copy of ValoriChiave,
// because SincronizzaRecord assigns to both the argument and the member.
void MaintenanceForm::Ripristina() {
    Variant chiavi = ValoriChiave;
    SincronizzaRecord(chiavi, nullptr, nullptr, true, bag(),
                      i_Stato->Stato() == stato::NuovoModificato ? msg::RipristinaNuovo : msg::RipristinaEsistente, true);
}

// The common path of moving and restoring: settle unsaved changes, merge the bags, read through
// the correlation object, then show the record and set the state. It returns true only when a
// stored record was read and shown. A false return can also mean that the user declined or that a
// new record was begun instead.
bool MaintenanceForm::SincronizzaRecord(Variant& chiavi, Variant* errori, Variant* warning, bool bloccanti, Variant& bagArg,
                                        int32_t domanda, bool ripristino) {
    // Taken before a possible save, because Salva sets ValoriChiave to the keys of the record it
    // saved, and chiavi may refer to that very member. The copy is written back further down, so
    // the read uses the keys that were asked for.
    const Variant copia = emptyArray(chiavi) ? Variant() : copyOf(chiavi);
    // The three permissions start as granted for each positioning, so a refusal made for the
    // previous record is not carried over to the next.
    if (rights_.holdsObject())
        for (const char* p : {"CancellazioneConsentita", "NuovoConsentito", "SalvataggioConsentito"}) letProperty(rights_, p, Variant(true));
    int32_t risposta = 0;
    const int16_t s = i_Stato->Stato();
    if (s != stato::Esistente && s != stato::Nuovo && i_Stato->Modificato() && !i_Stato->zoom && i_Stato->right("Modifica")) {
        risposta = ask(domanda, mb::YesNo | mb::Question);
        // The answer has two meanings. When moving, Yes saves first and No drops the changes; when
        // restoring, Yes drops the changes and No keeps the form as it is.
        if (risposta == mb::Yes && !ripristino) {
            if (!ControlloAttivoValido()) return false;
            if (i_Stato->OperazioneConsentita(operazione::Salva)) {
                // Saved without a refresh, since another record is about to be shown. If the save
                // fails, the move is given up and the changes stay on screen.
                if (!Salva(kSalvaRilettura, false)) {
                    i_intRisultatoF8 = 0;
                    return false;
                }
            } else {
                // Yes to saving a record that may not be saved: the form stays on it with its changes.
                i_intRisultatoF8 = 0;
                return false;
            }
        }
    }
    if (!copia.isEmpty()) chiavi.deref().assign(copia);
    // Read again, because a successful save has changed the state noted above.
    const int16_t now = i_Stato->Stato();
    if (ripristino && (now == stato::NuovoModificato || now == stato::EsistenteModificato) && risposta == mb::No) return false;
    // A new record that was never saved has nothing stored to read back, so restoring it means
    // starting another new one. The result is false because no existing record was positioned.
    if (ripristino && now == stato::NuovoModificato && risposta == mb::Yes) {
        Variant none = Variant::nothing();
        Nuovo(nullptr, nullptr, true, none);
        AbilitaCampiChiave(true);
        return false;
    }
    // The bag: the caller's takes in the form's entries now, the form's takes in the caller's after the read.
    const bool callerBag = bagArg.holdsObject() && !(i_objObjectParam.holdsObject() && bagArg.deref().asUnknown() == i_objObjectParam.asUnknown());
    // Three cases: without a bag the form's own is used; a different bag first takes in the form's
    // entries; the form's own bag, recognised by object identity, is left alone, as there is
    // nothing to merge.
    if (!bagArg.holdsObject()) {
        bagArg.deref().assign(bag());
    } else if (callerBag) {
        std::vector<Variant> take{bag()};
        call(bagArg, "AcquisisciParametri", take);
    }
    Hourglass hourglass(*this);
    // Set before the read, so the keys have already changed if the read fails. That is why step,
    // after a failure, has the caller move back and passes it ValoriChiave by reference again.
    ValoriChiave = copyOf(chiavi);
    Variant cancel(false), localErrors, localWarnings;
    // Callers may pass no error or warning variable. Local ones then receive the values, since the
    // events and Leggi need something to write to.
    Variant& err = errori ? *errori : localErrors;
    Variant& warn = warning ? *warning : localWarnings;
    Variant array;
    Variant recursive(false);
    Variant bloc(bloccanti);
    std::vector<Variant> pre{byRef(tr_), byRef(ValoriChiave), byRef(info_), byRef(err), byRef(warn), bloc, byRef(bagArg.deref()),
                             recursive, byRef(array), byRef(cancel)};
    // The handler gets the keys and the result array by reference: it can change what is read, or
    // cancel the read and supply the recordsets itself.
    fire("VBASincronizzaPre", pre);
    if (!CBool(cancel)) array = i_objCorrelazione->Leggi(tr_, ValoriChiave, info_, err, warn, bloccanti, bagArg.deref(), false);
    std::vector<Variant> post{byRef(tr_), byRef(ValoriChiave), byRef(info_), byRef(err), byRef(warn), bloc, byRef(bagArg.deref()),
                              recursive, byRef(array)};
    fire("VBASincronizzaPost", post);
    // Errors end the move here only for a caller that asked for them. For the others a failed read
    // shows itself as a missing or empty master recordset below.
    if (errori && errorsIn(*errori)) return false;
    // The second phase of the read needs both variables, so it runs only for callers that pass
    // errors and warnings. There a warning stops the move just as an error does.
    if (errori && warning) {
        Variant app = service("ORVClientApp_clsClientApp");
        if (app.holdsObject()) {
            Variant corr(Ref<IUnknown>(query<IUnknown>(i_objCorrelazione.get())));
            std::vector<Variant> args{byRef(corr), byRef(array), ValoriChiave, byRef(tr_), byRef(info_), byRef(*errori),
                                      byRef(*warning), Variant(bloccanti), byRef(bagArg.deref()), byRef(binding_)};
            array = call(app, "DopoLettura", args);
        }
        if (errorsIn(*errori) || errorsIn(*warning)) return false;
    }
    Ref<ado::Recordset> master = first(array);
    // An empty recordset counts as not found. While an error list is being shown no record is
    // displayed either, even if the read found one.
    if (!master || (master->Bof() && master->Eof()) || i_blnListaErroriInCorso) {
        // A caller with an error variable gets a not-found entry to show. Its text comes from the
        // message service and stays empty when that service is absent.
        if (errori) {
            ErrorEntry e{msg::NonTrovato, "", std::string(d_.component), ""};
            Variant svc = service("ORVMsgAppMTS_clsMsgAppMTS");
            if (svc.holdsObject()) {
                Variant n(msg::NonTrovato);
                std::vector<Variant> args{byRef(n), Variant("Record non trovato"), Variant(""), Variant(""), Variant("")};
                e.description = CStr(call(svc, "TestoMessaggio", args));
            }
            append(*errori, e);
        }
        i_intRisultatoF8 = 0;
        return false;
    }
    // Only after a successful read do the entries of the caller's bag, including those added by
    // the read, enter the form's bag.
    if (callerBag) {
        std::vector<Variant> take{bagArg.deref()};
        call(bag(), "AcquisisciParametri", take);
    }
    i_rstCorrente = master;
    // Noted before StatoIniziale replaces it, because the focus is moved below only if the form
    // was not on an untouched new record.
    const int16_t noted = i_Stato->Stato();
    RecordAControlli();
    Variant existing(true);
    i_Stato->StatoIniziale(existing);
    AbilitaCampiChiave(false);  // a stored record keeps its code: it is not renamed by typing another
    SincronizzaGestioniCollegate();
    AggiornaStatoOnOff(master, false);
    if (enabled() && visible() && noted != stato::Nuovo) {
        for (const fields::Field& f : d_.fields)
            if (f.control == d_.focusField)
                if (Control& c = control(f.control); c.available()) {
                    // The focus is a convenience: a control that refuses it must not turn a
                    // finished positioning into an error.
                    try {
                        setFocus(c);
                    } catch (const ComError&) {
                    }
                }
    }
    i_intRisultatoF8 = 0;
    return true;
}

// In a zoom the caller has already moved the shared recordset, so nothing is read: the form takes
// over keys, bag entries and recordset and shows the row. The state is set only on request;
// navigation within the zoom leaves it alone.
void MaintenanceForm::SincronizzaZoom(Variant& recordsets, const Variant& chiavi, Variant& bagArg, bool impostaStato) {
    ValoriChiave = copyOf(chiavi);
    if (bagArg.holdsObject()) {
        std::vector<Variant> take{bagArg.deref()};
        call(bag(), "AcquisisciParametri", take);
    }
    i_rstCorrente = first(recordsets);
    // A zoom on an empty grid has no current row, so the display is left out.
    if (i_rstCorrente && !i_rstCorrente->Bof() && !i_rstCorrente->Eof()) RecordAControlli();
    if (impostaStato) {
        Variant existing(true);
        i_Stato->StatoIniziale(existing);
    }
}

// Makes the open child programs follow the record just shown. i_rstCorrente must already be the
// new record, as the children's keys are read from it.
void MaintenanceForm::SincronizzaGestioniCollegate() {
    if (!i_colGestCollAttive.holdsObject() || CLng(getProperty(i_colGestCollAttive, "Count")) == 0) return;
    const int32_t n = CLng(getProperty(i_colGestCollAttive, "Count"));
    for (int32_t i = 1; i <= n; ++i) {
        std::vector<Variant> k{Variant(i)};
        Variant child = call(i_colGestCollAttive, "Item", k);
        const int16_t s = CInt(getProperty(child, "Stato"));
        // The child may hold changes of its own. They are offered for saving before it moves,
        // because Sincronizza below takes it to another record.
        if ((s == 0 || s == 1 || s == 3) && ask(msg::SpostaEsistente, mb::YesNo | mb::Question, " - " + CStr(getProperty(child, "Caption"))) == mb::Yes)
            call(child, "Salva");
        const Variant& table = i_avntGestioniCorrelate.deref();
        if (!table.isArray() || !table.asArray().allocated()) continue;
        // The second index runs over the related programs. For each, element 0 is the entry name,
        // 1 the component and 2 the list of key columns. A child whose SubVoceGestione is X1
        // matches an entry named CorX1 if the component agrees too.
        const SafeArray& t = table.asArray();
        for (int32_t r = t.lbound(2); r <= t.ubound(2); ++r) {
            if (CStr(getProperty(child, "NomeComponente")) != CStr(t.at(1, r)) ||
                "Cor" + CStr(getProperty(child, "SubVoceGestione")) != CStr(t.at(0, r)))
                continue;
            // The columns are read from the current record in the order of the list, so "a,b"
            // gives the child an array with a at 0 and b at 1.
            auto names = pieces(CStr(t.at(2, r)), ",");
            SafeArray keys(0, static_cast<int32_t>(names.size()) - 1);
            for (size_t j = 0; j < names.size(); ++j) keys.set(static_cast<int32_t>(j), i_rstCorrente->Fields(Variant(names[j])).Value());
            Variant kv(std::move(keys));
            std::vector<Variant> args{byRef(kv)};
            call(child, "Sincronizza", args);
            cvActGest().enable(CStr(t.at(0, r)), false, kBandaCorrelati);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Navigation: the caller moves its row and hands over its keys.

// The arguments of the caller's navigation calls.
std::vector<Variant> MaintenanceForm::navigationArgs() {
    // Keys and bookmark go by reference: the caller moves its row and writes the new row's values
    // straight into the form's members. Grid and form number go by value.
    return {byRef(ValoriChiave), byRef(i_vntBookmark), Variant(i_iGrigliaCorrente), Variant(i_iFormCorrente), Variant::nothing()};
}

// The first or last row: the caller moves, the form shows its keys (a zoom its shared row).
void MaintenanceForm::goToEnd(const char* move) {
    Hourglass h(*this);
    notifyCaller(move, navigationArgs());
    if (i_Stato->zoom) {
        Variant none = Variant::nothing();
        SincronizzaZoom(i_arstRecord, ValoriChiave, none, false);
    } else {
        // The caller has just replaced ValoriChiave, so the copy is taken after the notification
        // and not before.
        Variant k = ValoriChiave;
        Sincronizza(k, nullptr, nullptr, true, bag());
    }
}

// The previous or next row; without a bookmark the other end; a row that
// cannot be shown moves the caller back, so that it and the form agree.
void MaintenanceForm::step(const char* move, const char* back, const char* zoomMove, void (MaintenanceForm::*end)()) {
    // In a zoom the caller moves the shared recordset and the row is shown as it stands. Otherwise
    // the caller moves first and the form then reads the keys it was given, undoing the caller's
    // move if that fails.
    Hourglass h(*this);
    if (i_Stato->zoom) {
        notifyCaller(zoomMove, {Variant(GrigliaZoom), asVariant(this)});
        Variant none = Variant::nothing();
        SincronizzaZoom(i_arstRecord, ValoriChiave, none, false);
        return;
    }
    if (emptyBookmark(i_vntBookmark)) return (this->*end)();
    notifyCaller(move, navigationArgs());
    // Errors are asked for but warnings are not, so a missing record comes back as an entry to
    // show, while the second phase of the read, which needs both, is left out.
    Variant errori, k = ValoriChiave;
    if (!Sincronizza(k, &errori, nullptr, true, bag())) {
        if (errorsIn(errori)) showErrors(errori);
        // This also runs without an error to show, for instance when saving the changed record
        // failed and the form stayed on it.
        notifyCaller(back, navigationArgs());
    }
}

void MaintenanceForm::VaiAPrimo() { goToEnd("Primo"); }
void MaintenanceForm::VaiAUltimo() { goToEnd("Ultimo"); }
// Each direction names its opposite twice: as the move that undoes it and as the end to go to
// without a bookmark. Going back with no current row therefore shows the last row, and going
// forward the first.
void MaintenanceForm::VaiAPrecedente() { step("Precedente", "Successivo", "PrecedenteSuZoom", &MaintenanceForm::VaiAUltimo); }
void MaintenanceForm::VaiASuccessivo() { step("Successivo", "Precedente", "SuccessivoSuZoom", &MaintenanceForm::VaiAPrimo); }

// ---------------------------------------------------------------------------------------------
// New record

bool MaintenanceForm::Nuovo(Variant* errori, Variant* warning, bool bloccanti, Variant& bagArg) {
    // Remembered before the parameter is filled in below, because afterwards it holds an object in
    // either case. Only a bag that came from the caller is merged back into the form's after the
    // creation.
    const bool callerBag = bagArg.holdsObject();
    if (!callerBag) {
        bagArg.deref().assign(bag());
    } else {
        std::vector<Variant> take{bag()};
        call(bagArg, "AcquisisciParametri", take);
    }
    // The open child programs belong to the record being left, so they are closed before the new
    // one is created.
    unloadChildren();
    Variant array;
    // In a zoom the caller adds the row to the shared recordset. The array stays empty on this
    // path, which is why the on/off state is left out for a zoom further down.
    if (i_Stato->zoom) {
        notifyCaller("NuovoSuZoom", {Variant(GrigliaZoom), asVariant(this)});
    } else {
        Variant localErrors, localWarnings;
        Variant& err = errori ? *errori : localErrors;
        Variant& warn = warning ? *warning : localWarnings;
        {
            Hourglass h(*this);
            Variant cancel(false), recursive(false), bloc(bloccanti);
            std::vector<Variant> pre{byRef(tr_), byRef(info_), byRef(err), byRef(warn), bloc, byRef(bagArg.deref()), recursive, byRef(array), byRef(cancel)};
            fire("VBANuovoPre", pre);
            if (!CBool(cancel)) array = i_objCorrelazione->Nuovo(tr_, info_, err, warn, bloccanti, bagArg.deref(), false);
            std::vector<Variant> post{byRef(tr_), byRef(info_), byRef(err), byRef(warn), bloc, byRef(bagArg.deref()), recursive, byRef(array)};
            fire("VBANuovoPost", post);
        }
        // Shows the list and marks the fields. The flag is raised meanwhile so that
        // SincronizzaRecord, if it is entered while the list is open, does not put another record
        // on screen.
        auto failed = [&](Variant& e) {
            i_blnListaErroriInCorso = true;
            showErrors(e);
            markFields(e);
            i_blnListaErroriInCorso = false;
            return false;
        };
        // As in SincronizzaRecord, errors are examined only if the caller passed a variable for
        // them; Ripristina and Cancella pass none.
        if (errori && errorsIn(*errori)) return failed(*errori);
        if (errori && warning) {
            Variant app = service("ORVClientApp_clsClientApp");
            if (app.holdsObject()) {
                Variant corr(Ref<IUnknown>(query<IUnknown>(i_objCorrelazione.get())));
                std::vector<Variant> args{byRef(corr), byRef(array), byRef(tr_), byRef(*errori), byRef(*warning), Variant(bloccanti),
                                          byRef(bagArg.deref()), byRef(binding_)};
                array = call(app, "DopoNuovo", args);
            }
            if (errorsIn(*errori)) return failed(*errori);
            if (errorsIn(*warning)) return false;
        }
        i_rstCorrente = first(array);
    }
    if (callerBag) {
        std::vector<Variant> take{bagArg.deref()};
        call(bag(), "AcquisisciParametri", take);
    }
    ModificatoSuInserimento = false;
    Variant existing(false);
    i_Stato->StatoIniziale(existing);
    RecordAControlli();
    if (!i_Stato->zoom) AggiornaStatoOnOff(first(array), true);
    // Comes after the display, because the call has no effect while the loading flag is raised.
    AbilitaCampiChiave(true);
    // The defaults go in last, on top of the values the display has put into the wrappers.
    ApplicaDefaultSY_DEFUTE_SUBVOCE();
    return true;
}

// The key field can be typed in only for a new record. Opening it also moves the focus there;
// closing it moves the focus to the form's first working field.
void MaintenanceForm::AbilitaCampiChiave(bool abilita) {
    if (i_Stato->InCaricamento()) return;
    Control& key = control(d_.keyField);
    if (abilita) {
        key.setEnabled(true);
        if (visible() && key.available()) {
            try {
                setFocus(key);
            } catch (const ComError&) {
            }
        }
    } else {
        // The focus leaves the key field before it is disabled, so that it lands on the chosen
        // control and not wherever the platform would send it.
        if (Control* other = find(d_.focusField); other && visible() && other->available()) {
            try {
                setFocus(*other);
            } catch (const ComError&) {
            }
        }
        key.setEnabled(false);
    }
}

// Applies the defaults kept for this sub-entry to a new record. A form that is not visible, such
// as one driven by another program, gets none, and the applier is created only when there are
// rows.
void MaintenanceForm::ApplicaDefaultSY_DEFUTE_SUBVOCE() {
    if (!visible()) return;
    Variant rs = menuQuery("SELECT * FROM SY_DEFUTE_SUBVOCE WHERE cod_subvoce = ?", {Variant(subVoce_)});
    auto r = rs.asObject<ado::Recordset>();
    if (!r || (r->Bof() && r->Eof())) return;
    Variant applier(CreateObject("ORVURDefOper.clsUrDefault"));
    SafeArray w(0, static_cast<int32_t>(bound_.size()) - 1);
    // Wrappers and names are handed over as two parallel arrays, where the same index means the
    // same field.
    for (size_t i = 0; i < bound_.size(); ++i) w.set(static_cast<int32_t>(i), Variant(Ref<IUnknown>(query<IUnknown>(bound_[i].get()))));
    Variant wrappers(std::move(w)), names(SafeArray::ofStrings(boundNames_)), sub(subVoce_), prog(ProgQueryUtente), cod(CodQuery);
    std::vector<Variant> args{byRef(tr_), byRef(info_), byRef(sub), byRef(prog), byRef(cod), byRef(wrappers), byRef(names)};
    call(applier, "ApplicaDefaultSY_DEFUTE_SUBVOCE", args);
}

// ---------------------------------------------------------------------------------------------
// Save

bool MaintenanceForm::Salva(int32_t azione, bool refresh) {
    // Saves in two phases: the correlation object first, then the client application's
    // SecondaFaseSalvataggio. Only when both report neither errors nor warnings is the result
    // true. COM errors are reported here and come back as false, so callers need only test the
    // result.
    bool result = false, restore = false;
    try {
        Variant attiva(false), action(azione), errori, result0, cancel(false), recursive(false), bloc(true), gestVal = datiValuta();
        {
            Hourglass h(*this);
            // The filter is lifted so that the save and the event handlers see every row of the
            // recordset and not just those on view.
            if (i_rstCorrente) i_rstCorrente->setFilter(ado::adFilterNone);
            // Action and activation flag go by reference: the handler can change them, and the
            // values it leaves are the ones passed to Salva below.
            std::vector<Variant> pre{byRef(tr_), byRef(i_arstRecord), byRef(attiva), byRef(action), byRef(errori), byRef(i_avntWarning),
                                     byRef(gestVal), byRef(info_), bloc, byRef(bag()), recursive, byRef(result0), byRef(cancel)};
            fire("VBASalvaPre", pre);
            if (!CBool(cancel)) {
                // With the ONOFF module the stored value follows the form's switch, "1" for on and
                // "0" for off. Without the module the record is always written as "1".
                if (i_rstCorrente && i_rstCorrente->fieldIndex("ind_stato_onoff") >= 0)
                    i_rstCorrente->Fields(Variant("ind_stato_onoff")).setValue(Variant(moduleActive("ONOFF") ? (onOff_ ? "1" : "0") : "1"));
                result0 = i_objCorrelazione->Salva(tr_, i_arstRecord, CBool(attiva), CLng(action), errori, i_avntWarning, gestVal,
                                                   info_, true, bag());
            }
            i_blnGestioneCorrelataSalvata = true;
            std::vector<Variant> post{byRef(tr_), byRef(i_arstRecord), byRef(attiva), byRef(action), byRef(errori), byRef(i_avntWarning),
                                      byRef(gestVal), byRef(info_), bloc, byRef(bag()), recursive, byRef(result0)};
            fire("VBASalvaPost", post);
        }
        // Errors set both flags, warnings only failed. Fields are marked for errors alone, while
        // either one rebinds the wrappers and keeps the archive step from running.
        bool failedByErrors = false, failed = false;
        if (errorsIn(errori)) {
            i_blnListaErroriInCorso = true;
            // If someone else has changed the record meanwhile, the user is offered a reload in
            // place of the error list. A Yes is only noted here and carried out at the end.
            if (holdsNumber(errori, msg::ModificatoDaAltri))
                restore = ask(msg::ModificatoDaAltri, mb::YesNo | mb::Question) == mb::Yes;
            else
                showErrors(errori);
            i_blnListaErroriInCorso = false;
            failedByErrors = failed = true;
            i_avntWarning = Variant();
        } else {
            Variant app = service("ORVClientApp_clsClientApp");
            if (app.holdsObject()) {
                Variant corr(Ref<IUnknown>(query<IUnknown>(i_objCorrelazione.get())));
                std::vector<Variant> args{byRef(corr), byRef(result0), attiva, action, byRef(errori), byRef(i_avntWarning), byRef(tr_),
                                          byRef(gestVal), byRef(info_), Variant(true), byRef(bag()), byRef(binding_)};
                result0 = call(app, "SecondaFaseSalvataggio", args);
            }
            if (errorsIn(errori)) {
                showErrors(errori);
                failedByErrors = failed = true;
            } else if (errorsIn(i_avntWarning)) {
                i_avntWarning = Variant();
                failed = true;
            } else {
                result = true;
                // The keys are taken from the saved recordset, which may hold a code assigned
                // during the save, and must be set before the caller is notified with them.
                ImpostaVettoreValoriChiave(first(result0));
                notifyCaller("Salva", {byRef(ValoriChiave), byRef(i_vntBookmark), Variant(i_iGrigliaCorrente), Variant(i_iFormCorrente),
                                       byRef(result0), Variant::nothing()});
                Variant done(true);
                i_Stato->OperazioneEseguita(operazione::Salva, done);
            }
        }
        if (!failed) archiviaDopoSalva(result0);
        if (!failed) AggiornaStatoOnOff(first(result0), false);
        if (refresh && first(result0)) i_rstCorrente = first(result0);
        // A save with refresh shows the stored record in full; a failure only ties the wrappers to
        // the recordset again. After a successful save without refresh nothing is redrawn, since
        // the caller is about to show another record.
        if (result && refresh)
            RecordAControlli();
        else if (refresh || failed)
            BindControls();
        if (result) AbilitaCampiChiave(false);  // the record is stored now: its code stays
        if (failedByErrors) markFields(errori);
        // The caller's result word says a record was saved only when one was.
        if (result) i_intRisultatoF8 |= 4;
        // Left to the end because Ripristina reads the record again, and SincronizzaRecord refuses
        // to show one while i_blnListaErroriInCorso is raised. The result stays false: the user's
        // changes were not saved.
        if (restore) Ripristina();
        return result;
    } catch (const ComError& e) {
        setEnabled(true);
        report(e, "Salva");
        return false;
    }
}

// ---------------------------------------------------------------------------------------------
// Delete

void MaintenanceForm::Cancella() {
    // Deletes after confirmation, in two phases like Salva, and then moves to the record the
    // caller designates or to a new one. The client application's second phase runs for a zoom
    // too, although there the caller does the deletion itself.
    if (ask(msg::ConfermaCancella, mb::YesNo | mb::Question) != mb::Yes) return;
    if (i_rstCorrente) i_rstCorrente->setFilter(ado::adFilterNone);
    // The deletion gets an empty bag, so the form's own parameters neither influence it nor are
    // changed by it.
    Variant errori, emptyBag = Variant::nothing();
    bool failed = false;
    preparaRimozioneArchivio();  // while the record is still there
    {
        Hourglass h(*this);
        if (i_Stato->zoom) {
            notifyCaller("CancellaSuZoom", {Variant(GrigliaZoom), asVariant(this)});
        } else {
            // The loading flag covers the events and the deletion itself, and the destructor below
            // lowers it on leaving the block, even through an exception.
            i_Stato->setInCaricamento(true);
            struct Loaded {
                clsGestStato& s;
                ~Loaded() { s.setInCaricamento(false); }
            } loaded{*i_Stato};
            Variant cancel(false), attiva(false), bloc(true), recursive(false);
            std::vector<Variant> pre{byRef(tr_), byRef(i_arstRecord), attiva, byRef(errori), byRef(i_avntWarning), byRef(info_), bloc,
                                     byRef(emptyBag), recursive, byRef(cancel)};
            fire("VBACancellaPre", pre);
            if (!CBool(cancel)) i_objCorrelazione->Cancella(tr_, i_arstRecord, false, errori, i_avntWarning, info_, true, emptyBag);
            std::vector<Variant> post{byRef(tr_), byRef(i_arstRecord), attiva, byRef(errori), byRef(i_avntWarning), byRef(info_), bloc,
                                      byRef(emptyBag), recursive};
            fire("VBACancellaPost", post);
        }
    }
    if (errorsIn(errori)) {
        i_blnListaErroriInCorso = true;
        showErrors(errori);
        markFields(errori);
        i_blnListaErroriInCorso = false;
        failed = true;
    } else {
        Variant app = service("ORVClientApp_clsClientApp");
        if (app.holdsObject()) {
            Variant corr(Ref<IUnknown>(query<IUnknown>(i_objCorrelazione.get())));
            std::vector<Variant> args{byRef(corr), byRef(i_arstRecord), Variant(false), byRef(errori), byRef(i_avntWarning), byRef(tr_),
                                      byRef(info_), Variant(true), byRef(emptyBag), byRef(binding_)};
            call(app, "DopoCancellazione", args);
        }
        if (errorsIn(errori)) {
            showErrors(errori);
            markFields(errori);
            i_avntWarning = Variant();
            failed = true;
        } else if (errorsIn(i_avntWarning)) {
            i_avntWarning = Variant();
            failed = true;
        }
    }
    // The archived document is removed only once both phases have passed, so a refused deletion
    // keeps it.
    if (!failed && !i_blnListaErroriInCorso) rimuoviArchivio();
    if (failed) {
        // The record still exists, so it is taken back from the array and shown again, and neither
        // the state nor the caller's row moves on.
        i_rstCorrente = first(i_arstRecord);
        RecordAControlli();
        return;
    }
    ModificatoSuInserimento = false;
    Variant done(true);
    i_Stato->OperazioneEseguita(operazione::Cancella, done);
    // The caller drops the row and writes the keys of the record to show next into ValoriChiave.
    // The test below depends on this, so the notification has to come first.
    notifyCaller("Cancella", navigationArgs());
    // The info object may not have this property; the error raised then counts as not hosted.
    const bool ospitata = [&] {
        try {
            return CBool(getProperty(info_, "ModalitaOspitata"));
        } catch (const ComError&) {
            return false;
        }
    }();
    // Without a next key, or when the form was called by another program or is hosted, there is no
    // row to move on to, and a new record is begun.
    if (emptyArray(ValoriChiave) || i_Stato->richiamata || i_Stato->richiamataDaGriglia || ospitata) {
        Variant none = Variant::nothing();
        Nuovo(nullptr, nullptr, true, none);
    } else {
        // A designated record that cannot be read leaves no deleted record on screen: a new one is begun.
        Variant k = ValoriChiave;
        if (!Sincronizza(k, nullptr, nullptr, true, bag())) {
            Variant none = Variant::nothing();
            Nuovo(nullptr, nullptr, true, none);
        }
    }
}

}  // namespace orv::maintenance
