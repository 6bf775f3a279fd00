// The correlation template's COM class: one class per descriptor
// (Correlation<descriptor, frame>) answering ICorrelation, the marker
// IARstFromXmlBuilder, ObjectControl and its own dispatch interface: the
// public typed members (one recordset argument per table, named after it),
// Init, the SQL_select_/SQL_from_/SQL_where_ properties of every table,
// NomeClasseValidazioneCr, ValorizzaDatiValuta and the document-archive entry,
// and the XML and stateless entry points (ICorrelationXml, ICorrelationSdk,
// CampiPerFiltroDettagliDocumento; xml_entry_points.h).
// The public members hand the interface copies of the transaction and bag.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/correlation/correlation_frame.h"
#include "framework/correlation/record_rights.h"
#include "framework/correlation/xml_entry_points.h"
#include "platform/com/vb.h"
#include "platform/complus/app_server.h"
#include "suite/interfaces/correlation.h"
#include "suite/interfaces/error_list_view.h"

namespace orv::framework {

// Exposes one record kind, described entirely by D, as a COM class, while the record logic stays
// in frame_ and the XML and stateless roads in xml_, which is built on the same frame. Calls
// through a C++ interface go to the overrides, which forward straight to one of the two.
// Late-bound calls go through the member table that classInfo builds once: its lambdas unpack the
// positional arguments, gather the per-table recordsets into one array, call the override or the
// frame, and spread the outcome back over the arguments. Argument positions depend on the number
// of tables in D, so each parameter list and its lambda must change together.
template <const CorrelationDescriptor& D, class Frame = CorrelationFrame>
class Correlation
    : public DispatchObject<Correlation<D, Frame>, ICorrelation, ICorrelationXml, ICorrelationSdk,
                            IARstFromXmlBuilder, complus::ObjectControl> {
public:
    static const ClassInfo& classInfo();

    Correlation() : frame_(D), xml_(frame_) {}

    // The registered lambdas use this to reach frame operations that the interfaces do not offer,
    // such as init, baseText, setCachedText and voteComplete.
    Frame& frame() noexcept { return frame_; }
    XmlEntryPoints& xml() noexcept { return xml_; }

    // ICorrelation
    int32_t TipoUpdateBatch() override { return 2; }
    Variant Leggi(Variant& tr, const Variant& chiavi, const Variant& info, Variant& errori, Variant& warning,
                  bool bloccanti, Variant& bag, bool attiva) override {
        return frame_.leggi(tr, chiavi, info, errori, warning, bloccanti, bag, attiva);
    }
    // The action word must travel whole. kValidateOnly is recognised by its exact value, 12286;
    // the same word without the 8192 mark is 4094, which still holds the kWrite bit.
    Variant Salva(Variant& tr, Variant& rs, bool attiva, int32_t azione, Variant& errori, Variant& warning,
                  Variant& gestVal, const Variant& info, bool bloccanti, Variant& bag) override {
        return frame_.salva(tr, rs, attiva, azione, errori, warning, gestVal, info, bloccanti, bag);
    }
    Variant Nuovo(Variant& tr, const Variant& info, Variant& errori, Variant& warning, bool bloccanti, Variant& bag,
                  bool attiva) override {
        return frame_.nuovo(tr, info, errori, warning, bloccanti, bag, attiva);
    }
    void Cancella(Variant& tr, Variant& rs, bool attiva, Variant& errori, Variant& warning, const Variant& info,
                  bool bloccanti, Variant& bag) override {
        frame_.cancella(tr, rs, attiva, errori, warning, info, bloccanti, bag);
    }
    Variant ElencoTabelle(Variant& tr, const Variant& info, Variant& bag) override {
        return frame_.elencoTabelle(tr, info, bag);
    }
    Variant ElencoCampi(Variant& tr, const std::string& tabella, const Variant& info, Variant& bag) override {
        return frame_.elencoCampi(tr, tabella, info, bag);
    }
    Variant CampiChiave(Variant& tr, const std::string& tabella, const Variant& info, Variant& bag) override {
        return frame_.campiChiave(tr, tabella, info, bag);
    }
    // The comparison is exact, case included, and another name is answered with Nothing rather
    // than an error, so callers have to test the result.
    Variant RitornaInterfaccia(const std::string& nome, Variant&) override {
        if (nome != "ICorrelation") return Variant::nothing();
        // The cast chooses ICorrelation as the path to IUnknown, because the class inherits
        // several interfaces at once.
        Variant self(query<IUnknown>(static_cast<ICorrelation*>(this)));
        // A COM+ object must not give its own raw pointer to a client, since calls on it would
        // bypass the context. SafeRef supplies a reference that goes through the context, and
        // asObject then asks that reference, not this object, for ICorrelation.
        return Variant(complus::appServer()->SafeRef(self).template asObject<ICorrelation>());
    }
    int16_t PosizioneTabella(const std::string& nome, Variant& tr, const Variant& info, Variant& bag) override {
        return frame_.posizioneTabella(nome, tr, info, bag);
    }

    // ICorrelationXml
    bool SaveFromXml(Variant& tr, const Variant& info, const std::string& doc, Variant& errori, Variant& warning,
                     bool attiva, bool bloccanti) override {
        return xml_.saveFromXml(tr, info, doc, errori, warning, attiva, bloccanti);
    }
    bool ReadToXml(Variant& tr, const Variant& info, Variant& chiavi, Variant& errori, Variant& warning, bool attiva,
                   bool bloccanti, std::string& doc) override {
        return xml_.readToXml(tr, info, chiavi, errori, warning, attiva, bloccanti, doc);
    }
    bool DeleteFromXml(Variant& tr, const Variant& info, const std::string& doc, Variant& errori, Variant& warning,
                       bool attiva, bool bloccanti) override {
        return xml_.deleteFromXml(tr, info, doc, errori, warning, attiva, bloccanti);
    }
    // Shares its name on the XML side with the text version: the type of doc, DomDocument or
    // string, selects the overload of saveFromXml. The delete pair below works in the same way.
    bool SaveFromXmlDocument(Variant& tr, const Variant& info, xml::DomDocument& doc, Variant& errori,
                             Variant& warning, bool attiva, bool bloccanti) override {
        return xml_.saveFromXml(tr, info, doc, errori, warning, attiva, bloccanti);
    }
    bool DeleteFromXmlDocument(Variant& tr, const Variant& info, xml::DomDocument& doc, Variant& errori,
                               Variant& warning, bool attiva, bool bloccanti) override {
        return xml_.deleteFromXml(tr, info, doc, errori, warning, attiva, bloccanti);
    }

    // ICorrelationSdk (the currency-settings argument is accepted and not used)
    Variant Salva(Variant& tr, Variant& rs, Variant& specializer, bool attiva, int32_t azione, Variant& errori,
                  Variant& warning, const Variant&, const Variant& info, bool bloccanti) override {
        return xml_.sdkSalva(tr, rs, specializer, attiva, azione, errori, warning, info, bloccanti);
    }
    // This overload and the ICorrelation one both take seven parameters, and the Leggi and Salva
    // pairs also match in number. They are told apart by where the bool arguments stand: here the
    // fifth parameter is a Variant reference, which cannot bind to a bool value. Changing the
    // order of parameters in either interface can make calls ambiguous or send them down the other
    // road.
    Variant Nuovo(Variant& tr, const Variant& info, Variant& specializer, Variant& errori, Variant& warning,
                  bool bloccanti, bool attiva) override {
        return xml_.sdkNuovo(tr, info, specializer, errori, warning, bloccanti, attiva);
    }
    Variant Leggi(Variant& tr, const Variant& chiavi, const Variant& info, Variant& specializer, Variant& errori,
                  Variant& warning, bool bloccanti, bool attiva) override {
        return xml_.sdkLeggi(tr, chiavi, info, specializer, errori, warning, bloccanti, attiva);
    }

    // ObjectControl
    void Activate() override { frame_.activate(); }
    void Deactivate() override { frame_.deactivate(); }
    bool CanBePooled() override { return false; }

private:
    // SaveFromXml, DeleteFromXml, ReadToXml, CampiPerFiltroDettagliDocumento and ICorrelationSdk_*.
    static void addXmlMembers(Members<Correlation>& b);

    // Must stay declared before xml_. Members are constructed in declaration order, and the
    // constructor of xml_ receives this frame; they are destroyed in reverse, so the frame also
    // outlives xml_.
    Frame frame_;
    XmlEntryPoints xml_;
};

namespace detail {

// The recordset argument of table i: "objM<TABLE>" for the master, "objD<TABLE>" for a detail.
inline std::string recordsetParam(const CorrelationDescriptor& d, size_t i) {
    // A descriptor whose tables are A and B gives objMA and objDB. These names are part of the
    // published parameter list, so renaming a table or moving another one to the front changes
    // what clients that pass arguments by name see.
    return std::string(i == 0 ? "objM" : "objD") + std::string(d.tables[i].name);
}

// Reads entry i of a recordset array that may be absent, unallocated or shorter than the table
// list; each of these cases gives Nothing instead of an out-of-range access.
inline Variant rsOrNothing(const Variant& array, size_t i) {
    const Variant& a = array.deref();
    if (!a.isArray() || !a.asArray().allocated()) return Variant::nothing();
    const SafeArray& sa = a.asArray();
    // i counts from zero whatever the lower bound of the array is: with bounds 1 to 2, table 0 is
    // read at 1 and table 1 at 2, while table 2 would fall at 3, past the upper bound, and gives
    // Nothing.
    const int32_t at = sa.lbound() + static_cast<int32_t>(i);
    if (at > sa.ubound()) return Variant::nothing();
    const Variant& v = sa.at(at).deref();
    return v.isObject() ? v : Variant::nothing();
}

// A typed read or new called without an error list: the first error the
// operation recorded is raised again, its source extended by a line break,
// the ProgID and the operation, so that the failure does not go unseen.
inline void raiseFirstEntry(const Variant& errori, std::string_view progId, std::string_view operation) {
    // An empty list means the operation recorded no error, and the function simply returns.
    // Otherwise the first entry alone is thrown and later entries are dropped. For ProgID P and
    // operation Leggi, the source becomes the recorded source, a line break and P.Leggi.
    const ErrorListView l(errori);
    if (l.empty()) return;
    throw ComError(l.number(0), vb::CStr(l.item(0, ListItem::Text)),
                   vb::CStr(l.item(0, ListItem::Source)) + "\r\n" + std::string(progId) + "." + std::string(operation));
}

}  // namespace detail

// The table is a function-local static, so it is built on the first call, once for each
// instantiation, and C++ guarantees that concurrent first calls wait for it. The returned
// reference stays valid for the rest of the program.
template <const CorrelationDescriptor& D, class Frame>
const ClassInfo& Correlation<D, Frame>::classInfo() {
    static const ClassInfo info = [] {
        using Self = Correlation<D, Frame>;
        // A compile-time constant, so D must be usable in constant expressions, and the lambdas
        // below can use n without capturing it. It is the offset of everything that follows the
        // recordsets: with two tables, the recordsets of Leggi are a[3] and a[4], its error list
        // is a[5] and its bag is a[8].
        static constexpr size_t n = D.tables.size();
        Members<Self> b(std::string(D.className), std::string(D.progId), D.clsid, D.dispIid);
        const Variant yes(true), no(false), none = Variant::nothing();
        // This helper and rsParams capture by reference, which works because they run only while
        // the table is being built. The handlers given to b are called long afterwards, so
        // whatever they need from here has to be captured by value.
        auto bagParam = [&] { return optByRefParam("a_objObjectParam", VarType::Object, none); };
        auto rsParams = [&] {
            std::vector<ParamInfo> p;
            // Follows the order of D.tables, the same order toArgs and fromArgs count in, so
            // argument i and array entry i refer to the same table.
            for (size_t i = 0; i < n; ++i) p.push_back(byRefParam(detail::recordsetParam(D, i), VarType::Object));
            return p;
        };
        auto join = [](std::vector<ParamInfo> a, const std::vector<ParamInfo>& more) {
            a.insert(a.end(), more.begin(), more.end());
            return a;
        };
        // The result's entries to the recordset arguments from `first` on;
        // an entry the result lacks gives Nothing.
        auto toArgs = [](CallArgs& a, size_t first, const Variant& result) {
            // Assigns all n arguments, even when the result is short or is no array at all: a
            // caller's recordset without a counterpart in the result is replaced by Nothing.
            // Callers of this helper that want to keep the old recordsets must test the result
            // first, as Salva does.
            for (size_t i = 0; i < n; ++i) a[first + i] = detail::rsOrNothing(result, i);
        };
        auto fromArgs = [](CallArgs& a, size_t first) {
            // The cast to a signed type comes before the subtraction, so a descriptor without
            // tables would give the bounds 0 to -1, an empty array, instead of a huge unsigned
            // number.
            SafeArray arr(0, static_cast<int32_t>(n) - 1);
            for (size_t i = 0; i < n; ++i) {
                const Variant& v = a[first + i].deref();
                // Keeps the slot of a table whose argument holds no object, so the tables after it
                // do not move down to a wrong position.
                arr.set(static_cast<int32_t>(i), v.isObject() ? v : Variant::nothing());
            }
            return Variant(std::move(arr));
        };

        b.get("TipoUpdateBatch", {}, VarType::Long, [](Self& o, CallArgs&) { return Variant(o.TipoUpdateBatch()); });
        b.method("Init",
                 {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objInfoSystem", VarType::Object),
                  bagParam(), optByRefParam("enAperturaCn", VarType::Long, Variant(int32_t{0})),
                  optParam("a_enAbilitazioniDaControllare", VarType::Long, Variant(int32_t{corr::kNone}))},
                 VarType::Empty, [](Self& o, CallArgs& a) {
                     // The mode starts at 0 and not at the incoming a[3], which serves as output
                     // only. It is written back after init returns, so an init that raises leaves
                     // the argument as the caller passed it.
                     int32_t modo = 0;
                     o.frame().init(a[0], a[1], a[2], modo, a[4].asLong());
                     a[3] = Variant(modo);
                     return Variant();
                 });
        // Leggi: tr, keys, info, the recordsets, [errors], [warnings], [bloccanti], [bag], [attiva False].
        b.method("Leggi",
                 join(join({byRefParam("a_objTransazione", VarType::Object), param("a_avntValoriChiave"),
                            param("a_objInfoSystem")},
                           rsParams()),
                      {optByRefParam("a_vntErrori"), optByRefParam("a_vntWarning"),
                       optParam("a_blnWarningBloccanti", VarType::Boolean, yes), bagParam(),
                       optParam("a_blnTransazioneAttiva", VarType::Boolean, no)}),
                 VarType::Empty, [toArgs](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref(), bag = a[n + 6].deref();
                     // A frame that says so raises what a caller without an error list would lose.
                     constexpr bool raises = requires { Frame::kRaisesWithoutErrorList; };
                     // The requires test asks whether Frame declares the constant, not what it
                     // holds, so declaring it as false would still switch this on. When it applies
                     // and the error argument was omitted, own receives the errors in its place; a
                     // list the caller did pass is filled as usual and nothing is raised from it.
                     const bool unlisted = raises && a[n + 3].deref().isMissing();
                     Variant own;
                     Variant r = o.Leggi(tr, a[1], a[2], unlisted ? own : a[n + 3], a[n + 4], a[n + 5].asBool(), bag,
                                         a[n + 7].asBool());
                     // The recordsets and the bag are written back before raiseFirstEntry can
                     // throw, so the error does not skip that work.
                     toArgs(a, 3, r);
                     a[n + 6] = bag;
                     if (unlisted) detail::raiseFirstEntry(own, D.progId, "Leggi");
                     return Variant();
                 });
        // There is no key argument, so every position is one lower than in Leggi: with two tables
        // the recordsets are a[2] and a[3] and the error list is a[4]. An omitted
        // a_blnTransazioneAttiva means True here but False in Leggi, so a caller that leaves it
        // out declares that a transaction is already active, and the frame then begins none of its
        // own.
        b.method("Nuovo",
                 join(join({byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem")}, rsParams()),
                      {optByRefParam("a_vntErrori"), optByRefParam("a_vntWarning"),
                       optParam("a_blnWarningBloccanti", VarType::Boolean, yes), bagParam(),
                       optParam("a_blnTransazioneAttiva", VarType::Boolean, yes)}),
                 VarType::Empty, [toArgs](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref(), bag = a[n + 5].deref();
                     constexpr bool raises = requires { Frame::kRaisesWithoutErrorList; };
                     const bool unlisted = raises && a[n + 2].deref().isMissing();
                     Variant own;
                     Variant r = o.Nuovo(tr, a[1], unlisted ? own : a[n + 2], a[n + 3], a[n + 4].asBool(), bag,
                                         a[n + 6].asBool());
                     toArgs(a, 2, r);
                     a[n + 5] = bag;
                     if (unlisted) detail::raiseFirstEntry(own, D.progId, "Nuovo");
                     return Variant();
                 });
        // Salva: tr, the recordsets, doTransaction, action, warnings, gestVal, info, [bloccanti], [bag] -> errors.
        b.method("Salva",
                 join(join({byRefParam("a_objTransazione", VarType::Object)}, rsParams()),
                      {param("a_blnDoTransaction", VarType::Boolean), param("a_enSaveAction", VarType::Long),
                       byRefParam("a_vntWarning"), param("a_clsGestVal"), param("a_objInfoSystem"),
                       optParam("a_blnWarningBloccanti", VarType::Boolean, yes), bagParam()}),
                 VarType::Variant, [toArgs, fromArgs](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref(), bag = a[n + 7].deref();
                     Variant array = fromArgs(a, 1);
                     // A warning argument that holds no array is an empty list.
                     Variant warning = a[n + 3].deref().isArray() ? a[n + 3].deref() : Variant();
                     // The typed Salva has no error argument: the list is collected here and
                     // becomes the return value, while the recordsets the frame returns go back
                     // through the arguments.
                     Variant errori;
                     // A local copy, because Salva takes this argument by non-const reference; a
                     // replacement made during the save is not handed back.
                     Variant gestVal = a[n + 4];
                     Variant r = o.Salva(tr, array, a[n + 1].asBool(), a[n + 2].asLong(), errori, warning, gestVal,
                                         a[n + 5], a[n + 6].asBool(), bag);
                     const Variant& ra = r.deref();
                     // The caller's recordsets are replaced only when the save returned at least
                     // one entry. An empty result leaves the arguments alone, so the caller keeps
                     // the recordsets it passed. A result that is shorter than the table list but
                     // not empty still sets the remaining arguments to Nothing.
                     if (ra.isArray() && ra.asArray().allocated() && ra.asArray().size() > 0) toArgs(a, 1, r);
                     a[n + 3] = warning;
                     a[n + 7] = bag;
                     // The result is the error array: after a save that listed
                     // nothing, an array without elements.
                     return errori.deref().isArray() ? errori : Variant(SafeArray(0, -1));
                 });
        // The interface form of the save: it takes one array instead of an argument per table,
        // returns the frame's recordset array, and reports errors through a[4], where the typed
        // Salva returns the errors. The by-reference arguments are the caller's own, so changes to
        // them are seen without being copied back.
        b.method("ICorrelation_Salva",
                 {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_vntArrayRecordset"),
                  param("a_blnTransazioneAttiva", VarType::Boolean), param("a_enSaveAction", VarType::Long),
                  byRefParam("a_vntErrori"), byRefParam("a_vntWarning"), byRefParam("a_clsGestVal"),
                  param("a_objInfoSystem"), optParam("a_blnWarningBloccanti", VarType::Boolean, yes), bagParam()},
                 VarType::Variant, [](Self& o, CallArgs& a) {
                     return o.Salva(a[0], a[1], a[2].asBool(), a[3].asLong(), a[4], a[5], a[6], a[7], a[8].asBool(),
                                    a[9]);
                 });
        b.method("Cancella",
                 join(join({byRefParam("a_objTransazione", VarType::Object)}, rsParams()),
                      {param("a_blnTransazioneAttiva", VarType::Boolean), byRefParam("a_avntErrori"),
                       byRefParam("a_vntWarning"), param("a_objInfoSystem"),
                       optParam("a_blnWarningBloccanti", VarType::Boolean, yes), bagParam()}),
                 VarType::Empty, [fromArgs, toArgs](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref(), bag = a[n + 6].deref();
                     // The delete works on this local array, so entries it replaces do not reach
                     // the caller's arguments unless the frame declares kDeleteHandsBackArray. As
                     // with the error-list switch, the declaration counts and not its value.
                     Variant array = fromArgs(a, 1);
                     o.Cancella(tr, array, a[n + 1].asBool(), a[n + 2], a[n + 3], a[n + 4], a[n + 5].asBool(), bag);
                     // A frame that says so hands the array back: after a failure it holds the copies.
                     if constexpr (requires { Frame::kDeleteHandsBackArray; })
                         toArgs(a, 1, array);
                     else
                         (void)toArgs;
                     a[n + 6] = bag;
                     return Variant();
                 });
        b.method("ElencoTabelle", {byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"), bagParam()},
                 VarType::String,
                 [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref(), bag = a[2].deref();
                     Variant r = o.ElencoTabelle(tr, a[1], bag);
                     // Comes after the operation has produced its result: if that raises, the vote
                     // is skipped and the error goes straight to the caller. PosizioneTabella and
                     // ElencoCampi keep the same order.
                     o.frame().voteComplete();
                     return r;
                 },
                 kDispIdUnknown, true);
        b.method("PosizioneTabella",
                 {param("a_strNomeTabella", VarType::String), byRefParam("a_objTransazione", VarType::Object),
                  param("a_objInfoSystem"), bagParam()},
                 VarType::Variant, [](Self& o, CallArgs& a) {
                     Variant tr = a[1].deref(), bag = a[3].deref();
                     Variant r(o.PosizioneTabella(vb::CStr(a[0]), tr, a[2], bag));
                     o.frame().voteComplete();
                     return r;
                 });
        b.method("ElencoCampi",
                 {byRefParam("a_objTransazione", VarType::Object), param("a_strTabella", VarType::String),
                  param("a_objInfoSystem"), bagParam()},
                 VarType::Variant, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref(), bag = a[3].deref();
                     Variant r = o.ElencoCampi(tr, vb::CStr(a[1]), a[2], bag);
                     o.frame().voteComplete();
                     return r;
                 });
        b.method("RitornaInterfaccia", {param("a_strNomeInterfaccia", VarType::String), bagParam()}, VarType::Object,
                 [](Self& o, CallArgs& a) {
                     Variant bag = a[1].deref();
                     return o.RitornaInterfaccia(vb::CStr(a[0]), bag);
                 });
        // Each table gets three text properties, so two tables give six. The lambdas copy i and
        // part because both loop variables are gone when a client uses the property.
        for (size_t i = 0; i < n; ++i) {
            for (size_t p = 0; p < 3; ++p) {
                // The same p picks the name and, by the cast below, the SqlPart. The order of
                // kSqlPartNames must therefore match the values of the enumeration, or a property
                // would read and write a different part from the one it is named after.
                const std::string name = "SQL_" + std::string(kSqlPartNames[p]) + "_" + std::string(D.tables[i].name);
                const auto part = static_cast<SqlPart>(p);
                b.get(name, {}, VarType::String,
                      [i, part](Self& o, CallArgs&) { return Variant(o.frame().baseText(i, part)); });
                b.let(name, {param("value", VarType::String)}, [i, part](Self& o, CallArgs& a) {
                    // Replaces the cached text and marks the composed statements stale, so the
                    // next readText or emptyTexts composes them again. The getter goes through
                    // baseText instead, so do not rely on it to read back a value assigned here.
                    o.frame().setCachedText(i, part, vb::CStr(a[0]));
                    return Variant();
                });
            }
        }
        b.method("CampiChiave",
                 {byRefParam("a_objTransazione", VarType::Object), param("a_strTabella", VarType::String),
                  param("a_objInfoSystem"), bagParam()},
                 VarType::String,
                 [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref(), bag = a[3].deref();
                     return o.CampiChiave(tr, vb::CStr(a[1]), a[2], bag);
                 },
                 kDispIdUnknown, true);
        b.method("ValorizzaDatiValuta",
                 {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_objGestInfo", VarType::Object),
                  byRefParam("a_vntArrayRecordset"), bagParam()},
                 VarType::Empty, [](Self& o, CallArgs& a) {
                     // The second argument is passed as the caller's own variant, not a copy: the
                     // validation-state object that the frame makes when none is there has to
                     // reach the caller through it.
                     o.frame().valorizzaDatiValuta(a[0], a[1]);
                     return Variant();
                 });
        b.get("NomeClasseValidazioneCr", {}, VarType::String,
              [](Self&, CallArgs&) { return Variant(std::string(D.validator)); });
        b.method("Documentale_Inserisci_DO_ELABORAZIONI_GenericArchive",
                 {byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"),
                  byRefParam("a_vntRecordsetArray"), byRefParam("a_objObjectParam", VarType::Object),
                  byRefParam("a_vntErrors"), optParam("a_indOperazione", VarType::String, Variant("0"))},
                 VarType::String, [](Self& o, CallArgs& a) {
                     return Variant(o.frame().documentale(a[0], a[1], a[2], a[3], vb::CStr(a[5])));
                 });
        // Every correlation registers the function codes of its rights, so that
        // a host can grant a user what the record kind needs.
        if (!D.functions.empty()) b.category(kRecordRightsCategory, std::string(D.functions));
        // The XML and stateless entries, on the classes that have them, which
        // register as correlations of the record documents of their master table.
        if (hasXmlRoad(D)) {
            // Only the late-bound members and the category depend on this test; the C++ overrides
            // exist in every instantiation. The category value is the name of the first table, so
            // the master must stay at the front of D.tables.
            addXmlMembers(b);
            b.category(kXmlRecordCategory, std::string(D.tables.front().name));
        }
        // Lets a frame add members of its own. It receives the concrete class, so its handlers can
        // take the object with its real type, and it must run before build, which turns the
        // collected members into the class information. A frame without addMembers compiles to
        // nothing here.
        if constexpr (requires { Frame::template addMembers<Self>(b); }) Frame::template addMembers<Self>(b);
        return b.build();
    }();
    return info;
}

// Runs while classInfo builds its table, and only for descriptors with an XML road. No member here
// takes one argument per table, so the positions are fixed numbers and do not depend on n.
template <const CorrelationDescriptor& D, class Frame>
void Correlation<D, Frame>::addXmlMembers(Members<Correlation<D, Frame>>& b) {
    {
        using Self = Correlation<D, Frame>;
        const Variant yes(true), no(false), none = Variant::nothing();
        // One list serves both the save and the delete from XML, whose handlers read the same
        // seven positions; a parameter added here must be added to both.
        auto xmlParams = [&] {
            return std::vector<ParamInfo>{byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"),
                                          param("a_xmlDocument", VarType::String), byRefParam("a_vntErrori"),
                                          byRefParam("a_vntWarning"),
                                          optParam("a_blnTransazioneAttiva", VarType::Boolean, no),
                                          optParam("a_blnWarningBloccanti", VarType::Boolean, yes)};
        };
        b.method("SaveFromXml", xmlParams(), VarType::Boolean, [](Self& o, CallArgs& a) {
            Variant tr = a[0].deref();
            return Variant(o.SaveFromXml(tr, a[1], vb::CStr(a[2]), a[3], a[4], a[5].asBool(), a[6].asBool()));
        });
        b.method("DeleteFromXml", xmlParams(), VarType::Boolean, [](Self& o, CallArgs& a) {
            Variant tr = a[0].deref();
            return Variant(o.DeleteFromXml(tr, a[1], vb::CStr(a[2]), a[3], a[4], a[5].asBool(), a[6].asBool()));
        });
        b.method("ReadToXml",
                 {byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"),
                  byRefParam("a_avntValoriChiave"), byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
                  optParam("a_blnTransazioneAttiva", VarType::Boolean, no),
                  optParam("a_blnWarningBloccanti", VarType::Boolean, yes), byRefParam("a_xmlReadDocument")},
                 VarType::Boolean, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     std::string doc;
                     // A reference into the argument, not a copy, so the comparison with the old
                     // text has to be made before a[7] is assigned.
                     const Variant& before = a[7].deref();
                     // Text already in the argument is the starting value of the document, so a
                     // read that leaves doc untouched gives back what the caller had. An argument
                     // that holds no string starts from an empty document.
                     if (before.isString()) doc = before.asString();
                     const bool ok = o.ReadToXml(tr, a[1], a[2], a[3], a[4], a[5].asBool(), a[6].asBool(), doc);
                     // Writes only when something changed: a string argument whose text is the
                     // same after the read is left alone, while one that held no string receives a
                     // string even when the document is empty.
                     if (!before.isString() || doc != before.asString()) a[7] = Variant(doc);
                     return Variant(ok);
                 });
        b.method("CampiPerFiltroDettagliDocumento",
                 {param("a_strNomeTabella", VarType::String), byRefParam("a_astrCampiChiave"),
                  byRefParam("a_astrTipoValoriChiave")},
                 VarType::Empty, [](Self& o, CallArgs& a) {
                     // Both lists are filled locally and assigned together afterwards, so if the
                     // call raises neither argument has changed.
                     Variant campi, tipi;
                     o.xml().campiPerFiltroDettagliDocumento(vb::CStr(a[0]), campi, tipi);
                     a[1] = campi;
                     a[2] = tipi;
                     return Variant();
                 });
        // The stateless entry, by its interface's names.
        b.method("ICorrelationSdk_Salva",
                 {byRefParam("a_objTransazione", VarType::Object), byRefParam("a_vntArrayRecordset"),
                  byRefParam("a_objSpecializer", VarType::Object), param("a_blnTransazioneAttiva", VarType::Boolean),
                  param("a_enSaveAction", VarType::Long), byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
                  optParam("a_clsGestVal", VarType::Object, none), param("a_objInfoSystem"),
                  optParam("a_blnWarningBloccanti", VarType::Boolean, yes)},
                 VarType::Variant, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     // Position 7, the currency settings, is passed over, so the info object is
                     // a[8] and the blocking flag a[9]. Calling xml() directly also avoids
                     // choosing between the two Salva overloads.
                     return o.xml().sdkSalva(tr, a[1], a[2], a[3].asBool(), a[4].asLong(), a[5], a[6], a[8],
                                             a[9].asBool());
                 });
        // An omitted a_blnTransazioneAttiva means False here, the opposite of the typed Nuovo, so
        // moving a caller from one entry to the other without passing it changes who is expected
        // to hold the transaction.
        b.method("ICorrelationSdk_Nuovo",
                 {byRefParam("a_objTransazione", VarType::Object), param("a_objInfoSystem"),
                  byRefParam("a_objSpecializer", VarType::Object), byRefParam("a_vntErrori"),
                  byRefParam("a_vntWarning"), optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
                  optParam("a_blnTransazioneAttiva", VarType::Boolean, no)},
                 VarType::Variant, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     return o.xml().sdkNuovo(tr, a[1], a[2], a[3], a[4], a[5].asBool(), a[6].asBool());
                 });
        b.method("ICorrelationSdk_Leggi",
                 {byRefParam("a_objTransazione", VarType::Object), param("a_avntValoriChiave"),
                  param("a_objInfoSystem"), byRefParam("a_objSpecializer", VarType::Object),
                  byRefParam("a_vntErrori"), byRefParam("a_vntWarning"),
                  optParam("a_blnWarningBloccanti", VarType::Boolean, yes),
                  optParam("a_blnTransazioneAttiva", VarType::Boolean, no)},
                 VarType::Variant, [](Self& o, CallArgs& a) {
                     Variant tr = a[0].deref();
                     return o.xml().sdkLeggi(tr, a[1], a[2], a[3], a[4], a[5], a[6].asBool(), a[7].asBool());
                 });
    }
}

}  // namespace orv::framework
