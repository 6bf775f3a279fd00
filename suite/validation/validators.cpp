/*
 * Implements the validators behind the rows of validatorClasses(): one class for single tables and
 * one for correlations, both driven by a row index. A late-bound call enters through RowObject,
 * which looks the member up in the row's ClassInfo and runs its handler on the object. The real
 * checks pass to the Checks member, which loads the rules, runs the row checks and sorts the
 * findings into errors and warnings. Many of the hooks only answer an empty error list. The member
 * tables near the end must agree, argument by argument, with the indexes their handlers use.
 */
#include "suite/interfaces/validators.h"

#include <optional>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/class_registry.h"
#include "platform/com/names.h"
#include "platform/com/safe_array.h"
#include "platform/com/vb.h"
#include "suite/interfaces/database_service.h"
#include "suite/messages/message_service.h"
#include "suite/params/parameter_bag.h"
#include "suite/schema/catalogue.h"
#include "suite/utilities/error_list.h"
#include "suite/validation/site_number.h"
#include "suite/validation/specializer.h"
#include "suite/validation/validation_rules.h"
#include "suite/validation/validator_classes.h"
#include "suite/vat/field_check.h"

namespace orv::validation {
namespace {

// An array Variant rather than Empty, so that a caller is given an array when there is nothing to
// report. row() and ValidaSdk put it in place of an errors variant that no finding has touched.
Variant noErrors() { return Variant(SafeArray()); }

// What both kinds share: the class's tables, the row checks and the rule table.
class Checks {
public:
    // Keeps the addresses of the catalogue's tables, not copies: RowChecks holds a reference to
    // its table, and checksOf() later finds the right one by comparing addresses. The catalogue's
    // tables must therefore outlive this object and stay where they are.
    explicit Checks(const ValidatorClass& c) : class_(c) {
        for (const std::string& name : c.tableList()) {
            tables_.push_back(&schema::table(name));
            rowChecks_.emplace_back(*tables_.back());
        }
    }

    std::string source() const { return std::string(class_.progId); }
    const std::vector<const schema::Table*>& tables() const { return tables_; }

    // One of the class's tables, by name without regard to case; error 5 otherwise.
    const schema::Table& table(std::string_view name) const {
        // The reference returned is the catalogue's own table, which is what checksOf() needs; a
        // copy of it would not be recognised there.
        for (const schema::Table* t : tables_)
            if (sameName(t->name, name)) return *t;
        throw vbError(vberr::InvalidCall, std::string(class_.progId) + " does not validate the table " +
                                              std::string(name), source());
    }

    // The findings on the recordset's current row: errors returned, warnings added to `warning`.
    Variant row(const schema::Table& t, const Variant& rs, Variant& warning, Variant& transazione) {
        Variant errors;
        // The rules are asked for again on each call, while rules_ keeps only where the rule
        // table's columns sit. Loading them needs the transaction, so a call without one raises
        // even for a row that has nothing to check.
        report(checksOf(t).check(*recordset(rs), rules_.load(db(transazione), transazione, t)), errors, warning);
        return errors.isEmpty() ? noErrors() : errors;
    }

    // The same for every row of the recordset, through a clone of its own;
    // empty key columns in `filledBySave` are left to the record's save.
    void rows(const schema::Table& t, const Variant& rs, Variant& errors, Variant& warning, Variant& transazione,
              const std::vector<std::string>& filledBySave = {}) {
        // The clone has a current row of its own, so walking to the end does not move the caller's
        // recordset.
        Ref<ado::Recordset> clone = recordset(rs)->Clone();
        // Loaded once before the loop, so a recordset of 50 rows costs one load instead of 50. It
        // also happens when there are no rows, so the transaction is needed then too.
        const std::vector<Rule> rules = rules_.load(db(transazione), transazione, t);
        RowChecks& checks = checksOf(t);
        // The findings of all rows gather in the same two variants, which are not cleared here;
        // ValidaSdk relies on that to collect the errors of several tables in one list.
        for (; !clone->Eof(); clone->MoveNext()) report(checks.check(*clone, rules, filledBySave), errors, warning);
    }

    // Three steps in a fixed order: the table must be one of the class's, the rule must pass
    // checkedRule, and only then is it stored. A refused rule thus never reaches the database.
    void addRule(Variant& transazione, const std::string& tabella, const std::string& campo,
                 const std::string& condizione, int32_t numero, bool warning) {
        const schema::Table& t = table(tabella);
        Rule rule;
        try {
            rule = checkedRule(t, campo, condizione, numero, warning);
        } catch (ComError& e) {
            // checkedRule does not know for which class it works, so the class's ProgID is put in
            // as the error's source here. storeRule stays outside the try, so an error of the
            // database service is not relabelled by this handler.
            e.setSource(source());
            throw;
        }
        storeRule(db(transazione), transazione, rule);
    }

    int32_t siteNumber(Variant& transazione, const std::string& subject) {
        return nextSiteNumber(db(transazione), transazione, subject, source());
    }

    // The record's sites without a number, numbered from their subject (the header's code when they have none).
    void recordSiteNumbers(Variant& transazione, const Variant& recordsets) {
        // The argument may be a reference to the caller's variant, so it is followed before it is
        // tested. Anything but an allocated array means there are no sites to number, and the call
        // ends quietly.
        const Variant& array = recordsets.deref();
        if (!array.isArray() || !array.asArray().allocated()) return;
        const SafeArray& a = array.asArray();
        Variant sites, subject;
        // Table i belongs to element lbound + i, whatever the lower bound, and the shorter of the
        // two lists ends the loop. With the three tables of clsVcSediDiverse and an array from 1
        // to 2, elements 1 and 2 are read as CA_ANAGRAFICHE and CA_SEDI, and CO_SEDI_AGE is not
        // looked for.
        for (size_t i = 0; i < tables_.size() && a.lbound() + static_cast<int32_t>(i) <= a.ubound(); ++i) {
            const Variant& rs = a.at(a.lbound() + static_cast<int32_t>(i)).deref();
            // A slot without a recordset is passed over, which leaves sites or subject Empty if it
            // was theirs.
            if (!rs.holdsObject()) continue;
            // The recordset itself is kept here, not a clone, so that numberNewSites works on the
            // record's own sites.
            if (tables_[i]->name == "CA_SEDI") sites = rs;
            if (tables_[i]->name == "CA_ANAGRAFICHE") {
                // A new clone gives the header's first row without moving the record's own cursor.
                // If the header has no rows, subject stays Empty.
                Ref<ado::Recordset> header = rs.asObject<ado::Recordset>()->Clone();
                if (!header->Eof()) subject = header->Fields(Variant("cod_anagra")).Value();
            }
        }
        // Reached even when no site recordset was found, so db() asks for the transaction in that
        // case as well.
        numberNewSites(db(transazione), transazione, sites, subject, source());
    }

private:
    RowChecks& checksOf(const schema::Table& t) {
        // Compares addresses, not names: t must come from table() or tables() of this same object.
        for (RowChecks& c : rowChecks_)
            if (&c.table() == &t) return c;
        throw vbError(vberr::InvalidCall, std::string(class_.progId) + " does not validate the table " + t.name,
                      source());
    }
    Ref<ado::Recordset> recordset(const Variant& rs) {
        return rs.requiredObject<ado::Recordset>("a row check needs the recordset", source());
    }
    // Asks the message service for the text of each finding, handing over the finding's own text
    // as the default, and appends one entry of six values to the list that fits it. The order is
    // number, text, source, field, then two constants; whoever reads the entries depends on these
    // positions.
    void report(const std::vector<Finding>& found, Variant& errors, Variant& warning) {
        for (const Finding& f : found) {
            // The service is given a copy, because f is constant; the entry takes its number from
            // f, so a change to the copy would not reach it.
            int32_t numero = f.numero;
            std::string text = vb::CStr(messages().TestoMessaggio(numero, f.testo, {}, {}, {}));
            utilities::appendEntry(f.warning ? warning : errors,
                                   {Variant(f.numero), Variant(text), Variant(source()), Variant(f.campo),
                                    Variant(int16_t{-1}), Variant(0.0)});
        }
    }
    // The transaction is tested on every call, also when the service is already there, so an
    // object that worked once still refuses a later call without one. The service is made at first
    // use and kept as long as the validator lives; the transaction is not kept but passed on by
    // each caller.
    IclsDB& db(const Variant& transazione) {
        if (!transazione.holdsObject())
            throw vbError(vberr::ObjectVariableNotSet, "the database is reached through the caller's transaction",
                          source());
        if (!db_) db_ = CreateObjectAs<IclsDB>("ORVDB.clsDB");
        return *db_;
    }
    IclsMsgAppMTS& messages() {
        if (!msg_) msg_ = CreateObjectAs<IclsMsgAppMTS>("ORVMsgAppMTS.clsMsgAppMTS");
        return *msg_;
    }

    const ValidatorClass& class_;
    std::vector<const schema::Table*> tables_;
    // checksOf() hands out references into this vector, so it must not grow after the constructor;
    // adding an element could move the others.
    std::vector<RowChecks> rowChecks_;  // one per table, in the same order
    // A member rather than a local, so that the column positions it worked out serve the next call
    // too.
    RuleReader rules_;
    Ref<IclsDB> db_;
    Ref<IclsMsgAppMTS> msg_;
};

// Late binding from the member table of the object's own row, and its own
// interface identity answered beside the kind's.
template <class Self, class I>
class RowObject : public ComObject<I> {
public:
    explicit RowObject(size_t row) : row_(row) {}

    // Names come from the member table of the row, so two objects of the same C++ class can
    // differ: NumeroSede is known to clsVcSedi and raises "member not supported" for clsVcCliFor.
    DispId getIdOfName(std::string_view name) override {
        const ClassInfo& ci = validatorInfo(row_);
        DispId id = ci.idOfName(name);
        if (id == kDispIdUnknown) throw vbError(vberr::MemberNotSupported, std::string(name), ci.progId());
        return id;
    }
    Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) override {
        const ClassInfo& ci = validatorInfo(row_);
        // The lookup takes the kind of call as well as the id, so a valid id used with a kind the
        // member does not have is refused too.
        const MemberInfo* m = ci.find(id, kind);
        if (!m) throw vbError(vberr::MemberNotSupported, {}, ci.progId());
        try {
            // The handlers in the member table take the concrete class, not the interface. The
            // cast is valid because each validator names itself as Self when it derives from this
            // template.
            return ci.call(static_cast<Self*>(this), *m, args);
        } catch (const ComError&) {
            // Gives a member's error the class's details before it goes on to the caller. Only
            // ComError is caught; other exceptions pass as they are.
            detail::rethrowWithSource(ci);
        }
    }
    const ClassInfo* typeInfo() override { return &validatorInfo(row_); }

protected:
    // The row's own interface is answered with the same pointer as the kind's, so both have the
    // same methods in the same order. clsVaCO_CLIFOR answers its own identity this way;
    // clsVaCO_VETTORI has a null one, and the isNull test keeps a request for the null identity
    // from matching it.
    void* queryMore(const Guid& iid) noexcept override {
        const Guid& own = validatorClasses()[row_].iid;
        return (!own.isNull() && iid == own) ? static_cast<I*>(this) : nullptr;
    }
    const ValidatorClass& row() const { return validatorClasses()[row_]; }

    // Index into kClasses, fixed at construction. The member table, own identity and flags are all
    // looked up through it, so it must be the row from which checks_ was built.
    size_t row_;
};

// Of the checking hooks only ValidaRigaPrima does work, on the current row; the others exist
// because the interface demands them and answer an empty list. Defaults and new rules are the two
// other operations with an effect.
class TableValidator final : public RowObject<TableValidator, IclsVaTabella> {
public:
    explicit TableValidator(size_t row) : RowObject(row), checks_(validatorClasses()[row]) {}

    Variant ValidaRigaBookmark(const Variant&, Variant&, const Variant&, const Variant&, Variant&, Variant&,
                               Variant&) override {
        return noErrors();
    }
    Variant ValidaRiga(const Variant&, Variant&, const Variant&, const Variant&, Variant&, Variant&,
                       Variant&) override {
        return noErrors();
    }
    Variant ValoriDefault(Variant&, const Variant&, Variant&) override;
    Variant ValidaTabellaPrima(Variant&, Variant&, const Variant&, const Variant&, Variant&, Variant&) override {
        return noErrors();
    }
    Variant ValidaRigaPrima(Variant& rs, Variant& warning, const Variant&, const Variant&, Variant& transazione,
                            Variant&, Variant&) override {
        return checks_.row(table(), rs, warning, transazione);
    }
    Variant ValidaTabellaDopo(Variant&, Variant&, const Variant&, const Variant&, Variant&, Variant&) override {
        return noErrors();
    }
    Variant ValidaRecord(Variant&, const Variant&, Variant&, Variant&) override { return noErrors(); }
    void AggiungiRegola(Variant& transazione, const std::string& tabella, const std::string& campo,
                        const std::string& condizione, int32_t numero, bool warning) override {
        checks_.addRule(transazione, tabella, campo, condizione, numero, warning);
    }

private:
    // front() is valid because tableList() gives at least one name. A Table row lists exactly one,
    // so this is the table of all the object's checks.
    const schema::Table& table() const { return *checks_.tables().front(); }
    Checks checks_;
    std::optional<Variant> defaults_;
};

// A catalogue default as a value of its column's kind.
Variant typedDefault(const schema::Column& c, const std::string& text) {
    // Named, so that it lives until the function returns and covers the conversions below, whose
    // results are built before it goes.
    const vb::FixedForm fixed;  // the catalogue writes its defaults as "0.00"
    switch (c.kind) {
        case schema::Kind::Integer: return Variant(vb::CLng(Variant(text)));
        case schema::Kind::Decimal: return Variant(vb::CDbl(Variant(text)));
        case schema::Kind::Date: return Variant(vb::CDate(Variant(text)));
        // Text needs no conversion and leaves the switch for the return below. By contrast "0.00"
        // in a Decimal column becomes the Double 0, and "0" in an Integer column the Long 0.
        case schema::Kind::Text: break;
    }
    return Variant(text);
}

Variant TableValidator::ValoriDefault(Variant&, const Variant&, Variant&) {
    // Only the table object's own columns: the names must be fields of its
    // recordset. The catalogue's defaults do not change: the array is made
    // once, and each call answers a copy of its own.
    if (!defaults_) {
        // Gathered in a list first, because the array's size must be known when it is made and
        // only listed columns with a default count.
        std::vector<std::pair<std::string, Variant>> typed;
        for (const schema::Column& c : table().columns)
            if (c.listed && c.def) typed.emplace_back(c.name, typedDefault(c, *c.def));
        if (typed.empty()) {
            defaults_ = Variant(SafeArray());
        } else {
            // One column of the array per default: row 0 holds the name, row 1 the typed value.
            // Two defaults fill (0,0) and (1,0) for the first, (0,1) and (1,1) for the second.
            SafeArray out({{0, 2}, {0, static_cast<int32_t>(typed.size())}});
            for (size_t j = 0; j < typed.size(); ++j) {
                out.set(0, static_cast<int32_t>(j), Variant(typed[j].first));
                out.set(1, static_cast<int32_t>(j), typed[j].second);
            }
            defaults_ = Variant(std::move(out));
        }
    }
    return *defaults_;
}

// One object with three interfaces. It always carries the code for all of them, and the flags of
// its row decide which it admits to: queryMore refuses the interface, the member table leaves out
// the names, and the methods themselves raise.
class CorrelationValidator final : public RowObject<CorrelationValidator, IclsVcCorrelazione>,
                                   public IclsVcSedi,
                                   public IclsVcSdk {
public:
    explicit CorrelationValidator(size_t row) : RowObject(row), checks_(validatorClasses()[row]) {}

    // Each of the three bases brings its own set of IUnknown methods. Sending them all to
    // RowObject gives the object one reference count and one answer to queryInterface, whichever
    // pointer the caller holds.
    void* queryInterface(const Guid& iid) noexcept override { return RowObject::queryInterface(iid); }
    uint32_t addRef() noexcept override { return RowObject::addRef(); }
    uint32_t release() noexcept override { return RowObject::release(); }

    int32_t NumeroSede(Variant& transazione, const std::string& codiceSoggetto) override {
        if (!row().numbersSites)
            throw vbError(vberr::MemberNotSupported, "NumeroSede", checks_.source());
        return checks_.siteNumber(transazione, codiceSoggetto);
    }

    Variant CreaSpecializer(Variant& transazione, const Variant& infoSystem, Variant& objectParam) override {
        sdkOnly("CreaSpecializer");
        const Variant& bag = objectParam.deref();
        bool given = bag.holdsObject();
        // A bag passed by the caller is used as it is; otherwise a new one is made. The new bag
        // goes only into the specializer and is not written back to objectParam.
        return Variant(make<Specializer>(given ? bag : NuovoObjectParam(transazione, infoSystem)));
    }
    Variant ValoriDefaultSdk(Variant&, const Variant&, Variant&) override {
        sdkOnly("ValoriDefaultSdk");
        auto out = make<SdkDefaults>();
        for (const schema::Table* t : checks_.tables())
            for (const schema::Column& c : t->columns)
                if (c.listed && c.def) out->values.Add(Variant(t->name + "." + c.name), typedDefault(c, *c.def));
        return Variant(out);
    }
    // Checks every new or changed row of the whole record in one call. A value that is not an
    // array raises, while an unallocated array or an empty slot is accepted and adds no errors.
    // Errors of all tables come back in one list, warnings through `warning`.
    Variant ValidaSdk(Variant& recordsets, Variant& warning, const Variant&, const Variant&, Variant& transazione,
                      const Variant&, Variant&) override {
        sdkOnly("ValidaSdk");
        const Variant& array = recordsets.deref();
        if (!array.isArray()) throw vbError(vberr::TypeMismatch, "ValidaSdk needs the recordset array", checks_.source());
        const SafeArray& a = array.asArray();
        Variant errors;
        const auto& tables = checks_.tables();
        // allocated() is tested first, so that the size is not asked of an array without bounds.
        // Elements beyond the class's tables are ignored, as are tables beyond the elements.
        for (size_t i = 0; a.allocated() && i < a.size() && i < tables.size(); ++i) {
            const Variant& rs = a.at(a.lbound() + static_cast<int32_t>(i));
            if (rs.holdsObject())
                checks_.rows(*tables[i], rs, errors, warning, transazione, filledBySave(i));
        }
        return errors.isEmpty() ? noErrors() : errors;
    }

    Variant ValidaIncrociPrima(Variant&, Variant&, const Variant&, const Variant&, Variant&, Variant&) override {
        return noErrors();
    }
    Variant ValidaIncrociDopo(Variant&, Variant&, const Variant&, const Variant&, Variant&, Variant&) override {
        return noErrors();
    }
    // The tables do not change: the list is made once, and each call answers a copy of its own.
    Variant ElencoTabelle(Variant&, Variant&) override {
        if (!tableNames_) {
            std::vector<std::string> names;
            for (const schema::Table* t : checks_.tables()) names.push_back(t->name);
            tableNames_ = Variant(SafeArray::ofStrings(names));
        }
        return *tableNames_;
    }
    Variant ElencoCampi(Variant&, const std::string& tabella, const Variant&, Variant&) override {
        // Only the listed columns are answered; a table that is not one of the class's raises
        // error 5 from table().
        return Variant(SafeArray::ofStrings(checks_.table(tabella).listedColumns()));
    }
    Variant ValidaRiga(const std::string& tabella, const Variant&, Variant&, const Variant&, const Variant&, Variant&,
                       Variant&) override {
        // Called only for its error: a table foreign to the class raises instead of passing as
        // valid. The other hooks that take a table name and check nothing do the same.
        checks_.table(tabella);
        return noErrors();
    }
    Variant ValidaTabellaDopo(const std::string& tabella, Variant&, Variant&, const Variant&, const Variant&,
                              Variant&, Variant&) override {
        checks_.table(tabella);
        return noErrors();
    }
    Variant ValidaRigaBookmark(const std::string& tabella, const Variant&, Variant&, const Variant&, const Variant&,
                               Variant&, Variant&, Variant&) override {
        checks_.table(tabella);
        return noErrors();
    }
    Variant ValidaTabellaPrima(const std::string& tabella, Variant&, Variant&, const Variant&, const Variant&,
                               Variant&, Variant&) override {
        checks_.table(tabella);
        return noErrors();
    }
    Variant ValidaRigaPrima(const std::string& tabella, Variant& rs, Variant& warning, const Variant&, const Variant&,
                            Variant& transazione, Variant&, Variant&) override {
        return checks_.row(checks_.table(tabella), rs, warning, transazione);
    }
    Variant ValidaChiavi(Variant&, Variant&) override { return noErrors(); }
    // The bag class lives in this library: made here, without a look-up of its ProgID per call.
    Variant NuovoObjectParam(Variant&, const Variant&) override {
        return Variant(query<IUnknown>(make<clsParametriManager>()));
    }
    // The numbering has its effect on the recordsets passed in, not on the answer, which is the
    // empty list either way. Only a row with numbersRecordSites does it, so for the others this
    // call needs no transaction.
    Variant ValidaRecord(Variant& transazione, const Variant&, Variant&, Variant& recordsets) override {
        if (row().numbersRecordSites) checks_.recordSiteNumbers(transazione, recordsets);
        return noErrors();
    }
    void AggiungiRegola(Variant& transazione, const std::string& tabella, const std::string& campo,
                        const std::string& condizione, int32_t numero, bool warning) override {
        checks_.addRule(transazione, tabella, campo, condizione, numero, warning);
    }

private:
    // The casts matter: each base sits at its own place in the object, so the pointer must be
    // moved to the interface asked for. clsVcAnagrafiche has sdk but not numbersSites, so it
    // answers IclsVcSdk, while IclsVcSedi falls through to the test of the row's own identity and
    // is refused.
    void* queryMore(const Guid& iid) noexcept override {
        if (iid == IclsVcSedi::iid && row().numbersSites) return static_cast<IclsVcSedi*>(this);
        if (iid == IclsVcSdk::iid && row().sdk) return static_cast<IclsVcSdk*>(this);
        return RowObject::queryMore(iid);
    }
    // The key columns of table i that the record's save fills before its own
    // checks: a detail row takes the master's key columns it shares, and a
    // new site without a number is numbered by the site save.
    std::vector<std::string> filledBySave(size_t i) const {
        const auto& tables = checks_.tables();
        std::vector<std::string> out;
        // Table 0 counts as the master of all the others. For clsVcVettori, a key of
        // CO_VETTORI_MEZ that is also a key of CO_VETTORI may be empty; one that belongs to the
        // detail alone must still be filled.
        if (i > 0)
            for (const std::string& k : tables[i]->keys)
                if (tables[0]->isKey(k)) out.push_back(k);
        if (i == 0 && row().numbersSites) out.push_back("cdn_sede");
        return out;
    }
    // The methods can also be reached through a C++ pointer to the object, which the member table
    // does not control, so each one asks here first.
    void sdkOnly(const char* member) const {
        if (!row().sdk) throw vbError(vberr::MemberNotSupported, member, checks_.source());
    }
    Checks checks_;
    std::optional<Variant> tableNames_;
};

// ---- Member tables -----------------------------------------------------------

std::vector<ParamInfo> rowParams(bool rsByRef, bool bookmark) {
    // The order fixes the indexes in the handlers: the transaction is a[4], and the optional last
    // argument is a[5], or a[6] when a bookmark comes before it.
    std::vector<ParamInfo> p{rsByRef ? byRefParam("a_objRS") : param("a_objRS"), byRefParam("a_vntWarning"),
                             param("a_clsGestVal"), param("a_objInfoSystem"), byRefParam("a_objTransazione")};
    if (bookmark) p.push_back(byRefParam("a_vntBookmark"));
    p.push_back(optByRefParam("a_objObjectParam"));
    return p;
}
ParamInfo ruleTable() { return param("a_strTabella", VarType::String); }
std::vector<ParamInfo> ruleParams() {
    return {byRefParam("a_objTransazione"), param("a_strTabella", VarType::String),
            param("a_strCampo", VarType::String),   param("a_strCondizione", VarType::String),
            param("a_lngNumero", VarType::Long),    optParam("a_blnWarning", VarType::Boolean, Variant(false))};
}
// Putting the table's name first moves every other argument up by one: the transaction goes from
// a[4] to a[5], the bookmark from a[5] to a[6].
std::vector<ParamInfo> withTable(std::vector<ParamInfo> p) {
    p.insert(p.begin(), ruleTable());
    return p;
}

ClassInfo tableInfo(const ValidatorClass& c) {
    using T = TableValidator;
    // A row with its own interface, such as clsVaCO_CLIFOR, is described by that identity; the
    // rest share the kind's. queryMore makes the same distinction when the interface is asked for.
    const Guid iid = c.iid.isNull() ? IclsVaTabella::iid : c.iid;
    return Members<T>(std::string(c.className()), std::string(c.progId), c.clsid, iid)
        .method("ValidaRigaBookmark", rowParams(false, true), VarType::Variant,
                [](T& o, CallArgs& a) { return o.ValidaRigaBookmark(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); })
        .method("ValidaRiga", rowParams(false, true), VarType::Variant,
                [](T& o, CallArgs& a) { return o.ValidaRiga(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); })
        .method("ValoriDefault",
                {byRefParam("a_objTransazione"), param("a_objInfoSystem"), optByRefParam("a_objObjectParam")},
                VarType::Variant, [](T& o, CallArgs& a) { return o.ValoriDefault(a[0], a[1], a[2]); })
        .method("ValidaTabellaPrima", rowParams(true, false), VarType::Variant,
                [](T& o, CallArgs& a) { return o.ValidaTabellaPrima(a[0], a[1], a[2], a[3], a[4], a[5]); })
        .method("ValidaRigaPrima", rowParams(true, true), VarType::Variant,
                [](T& o, CallArgs& a) { return o.ValidaRigaPrima(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); })
        .method("ValidaTabellaDopo", rowParams(true, false), VarType::Variant,
                [](T& o, CallArgs& a) { return o.ValidaTabellaDopo(a[0], a[1], a[2], a[3], a[4], a[5]); })
        .method("ValidaRecord",
                {byRefParam("a_objTransazione"), param("a_objInfoSystem"), optByRefParam("a_objObjectParam"),
                 optByRefParam("a_objRS")},
                VarType::Variant, [](T& o, CallArgs& a) { return o.ValidaRecord(a[0], a[1], a[2], a[3]); })
        .method("AggiungiRegola", ruleParams(), VarType::Empty,
                [](T& o, CallArgs& a) {
                    o.AggiungiRegola(a[0], a[1].asString(), a[2].asString(), a[3].asString(), a[4].asLong(),
                                     a[5].asBool());
                    // The member is declared with no result, so an Empty variant stands for it.
                    return Variant();
                })
        .build();
}

ClassInfo correlationInfo(const ValidatorClass& c) {
    using T = CorrelationValidator;
    const Guid iid = c.iid.isNull() ? IclsVcCorrelazione::iid : c.iid;
    // Held in a variable, not built in one chain as in tableInfo, because the members after the
    // common ones depend on the row. What is added here decides which names a late-bound caller
    // can find.
    Members<T> members(std::string(c.className()), std::string(c.progId), c.clsid, iid);
    const std::vector<ParamInfo> cross{byRefParam("a_vntArrayRecordset"), byRefParam("a_vntWarning"),
                                       param("a_clsGestVal"),             param("a_objInfoSystem"),
                                       byRefParam("a_objTransazione"),    optByRefParam("a_objObjectParam")};
    members.method("ValidaIncrociPrima", cross, VarType::Variant,
                [](T& o, CallArgs& a) { return o.ValidaIncrociPrima(a[0], a[1], a[2], a[3], a[4], a[5]); })
        .method("ValidaIncrociDopo", cross, VarType::Variant,
                [](T& o, CallArgs& a) { return o.ValidaIncrociDopo(a[0], a[1], a[2], a[3], a[4], a[5]); })
        // Some callers take the list from a third, by-reference argument.
        .method("ElencoTabelle",
                {byRefParam("a_objTransazione"), optByRefParam("a_objObjectParam"), optByRefParam("a_vntElenco")},
                VarType::Variant,
                [](T& o, CallArgs& a) {
                    Variant list = o.ElencoTabelle(a[0], a[1]);
                    // The list goes back both ways: as the result, and into the third argument if
                    // the caller passed one. Without the test an omitted argument would be written
                    // to.
                    if (a.given(2)) a[2].assign(list);
                    return list;
                })
        .method("ElencoCampi",
                {byRefParam("a_objTransazione"), param("a_strTabella", VarType::String), param("a_objInfoSystem"),
                 optByRefParam("a_objObjectParam")},
                VarType::Variant,
                [](T& o, CallArgs& a) { return o.ElencoCampi(a[0], a[1].asString(), a[2], a[3]); })
        .method("ValidaRiga", withTable(rowParams(false, false)), VarType::Variant,
                [](T& o, CallArgs& a) {
                    // Seven arguments with the table's name, since this ValidaRiga has no
                    // bookmark, unlike the method of the same name in tableInfo.
                    return o.ValidaRiga(a[0].asString(), a[1], a[2], a[3], a[4], a[5], a[6]);
                })
        .method("ValidaTabellaDopo", withTable(rowParams(true, false)), VarType::Variant,
                [](T& o, CallArgs& a) {
                    return o.ValidaTabellaDopo(a[0].asString(), a[1], a[2], a[3], a[4], a[5], a[6]);
                })
        .method("ValidaRigaBookmark", withTable(rowParams(false, true)), VarType::Variant,
                [](T& o, CallArgs& a) {
                    return o.ValidaRigaBookmark(a[0].asString(), a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
                })
        .method("ValidaTabellaPrima", withTable(rowParams(true, false)), VarType::Variant,
                [](T& o, CallArgs& a) {
                    return o.ValidaTabellaPrima(a[0].asString(), a[1], a[2], a[3], a[4], a[5], a[6]);
                })
        .method("ValidaRigaPrima", withTable(rowParams(true, true)), VarType::Variant,
                [](T& o, CallArgs& a) {
                    return o.ValidaRigaPrima(a[0].asString(), a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
                })
        .method("ValidaChiavi", {byRefParam("a_objTransazione"), byRefParam("a_vntArrayRecordset")},
                VarType::Variant, [](T& o, CallArgs& a) { return o.ValidaChiavi(a[0], a[1]); })
        .method("NuovoObjectParam", {byRefParam("a_objTransazione"), param("a_objInfoSystem")}, VarType::Object,
                [](T& o, CallArgs& a) { return o.NuovoObjectParam(a[0], a[1]); })
        .method("ValidaRecord",
                {byRefParam("a_objTransazione"), param("a_objInfoSystem"), optByRefParam("a_objObjectParam"),
                 byRefParam("a_vntArrayRecordset")},
                VarType::Variant, [](T& o, CallArgs& a) { return o.ValidaRecord(a[0], a[1], a[2], a[3]); })
        .method("AggiungiRegola", ruleParams(), VarType::Empty,
                [](T& o, CallArgs& a) {
                    o.AggiungiRegola(a[0], a[1].asString(), a[2].asString(), a[3].asString(), a[4].asLong(),
                                     a[5].asBool());
                    return Variant();
                });
    // The VAT-code validator also judges one field of its form at a time.
    if (c.progId == "ORVVAIva.clsVcIva")
        members.method("ValidaCampo", vat::validaCampoParams(), VarType::Variant, [](T&, CallArgs& a) { return vat::ValidaCampo(a); });
    // The site validator's own operation follows the twelve.
    if (c.numbersSites)
        members.method("NumeroSede", {byRefParam("a_objTransazione"), param("a_strCodiceSoggetto", VarType::String)},
                       VarType::Long,
                       [](T& o, CallArgs& a) { return Variant(o.NumeroSede(a[0], a[1].asString())); });
    // These names exist only for rows with sdk. For another row the lookup in getIdOfName already
    // fails, before sdkOnly() could be reached.
    if (c.sdk)
        members
            .method("CreaSpecializer",
                    {byRefParam("a_objTransazione"), param("a_objInfoSystem"), optByRefParam("a_objObjectParam")},
                    VarType::Object, [](T& o, CallArgs& a) { return o.CreaSpecializer(a[0], a[1], a[2]); })
            .method("ValoriDefaultSdk",
                    {byRefParam("a_objTransazione"), param("a_objInfoSystem"), optByRefParam("a_objObjectParam")},
                    VarType::Object, [](T& o, CallArgs& a) { return o.ValoriDefaultSdk(a[0], a[1], a[2]); })
            .method("ValidaSdk",
                    {byRefParam("a_vntArrayRecordset"), byRefParam("a_vntWarning"), param("a_clsGestVal"),
                     param("a_objInfoSystem"), byRefParam("a_objTransazione"), param("a_objSpecializer"),
                     optByRefParam("a_objObjectParam")},
                    VarType::Variant,
                    [](T& o, CallArgs& a) { return o.ValidaSdk(a[0], a[1], a[2], a[3], a[4], a[5], a[6]); });
    return members.build();
}

}  // namespace

// Builds the member tables of all rows at the first call, and the language makes that first call
// complete before another thread can use the result. The vector does not change afterwards, so the
// reference stays valid and typeInfo() can hand out its address. A row outside the list raises
// std::out_of_range.
const ClassInfo& validatorInfo(size_t row) {
    static const std::vector<ClassInfo> infos = [] {
        std::vector<ClassInfo> v;
        // Goes through the rows in order and adds one table for each, which is what makes
        // infos[row] belong to kClasses[row].
        for (const ValidatorClass& c : validatorClasses())
            v.push_back(c.kind == ValidatorKind::Table ? tableInfo(c) : correlationInfo(c));
        return v;
    }();
    return infos.at(row);
}

// The row must be below the number of classes, as the span's index is not checked here. The object
// is handed out through query<IUnknown>, because a correlation validator has more than one
// IUnknown base and a plain conversion would be ambiguous.
Ref<IUnknown> newValidator(size_t row) {
    if (validatorClasses()[row].kind == ValidatorKind::Table) return query<IUnknown>(make<TableValidator>(row));
    return query<IUnknown>(make<CorrelationValidator>(row));
}

}  // namespace orv::validation
