#include "platform/xml/parse_reason.h"

#include <string_view>

namespace orv::xml::detail {
namespace {

// "{1}" and "{2}" stand for the names the parser gives with the error, "{n}"
// for the number (a line) it gives.
struct Row {
    int code;
    std::string_view text;
};

constexpr Row kReasons[] = {
    {XML_ERR_INTERNAL_ERROR, "errore interno del parser"},
    {XML_ERR_NO_MEMORY, "memoria esaurita"},
    {XML_ERR_DOCUMENT_START, "il documento non inizia con un elemento"},
    {XML_ERR_DOCUMENT_EMPTY, "il documento è vuoto"},
    {XML_ERR_DOCUMENT_END, "c'è altro contenuto dopo la fine dell'elemento radice"},
    {XML_ERR_INVALID_HEX_CHARREF, "riferimento a carattere esadecimale non valido"},
    {XML_ERR_INVALID_DEC_CHARREF, "riferimento a carattere decimale non valido"},
    {XML_ERR_INVALID_CHARREF, "riferimento a un carattere non ammesso"},
    {XML_ERR_INVALID_CHAR, "carattere non ammesso"},
    {XML_ERR_CHARREF_AT_EOF, "riferimento a carattere interrotto dalla fine del documento"},
    {XML_ERR_CHARREF_IN_PROLOG, "riferimento a carattere prima dell'elemento radice"},
    {XML_ERR_CHARREF_IN_EPILOG, "riferimento a carattere dopo l'elemento radice"},
    {XML_ERR_CHARREF_IN_DTD, "riferimento a carattere nelle dichiarazioni del documento"},
    {XML_ERR_ENTITYREF_AT_EOF, "riferimento a entità interrotto dalla fine del documento"},
    {XML_ERR_ENTITYREF_IN_PROLOG, "riferimento a entità prima dell'elemento radice"},
    {XML_ERR_ENTITYREF_IN_EPILOG, "riferimento a entità dopo l'elemento radice"},
    {XML_ERR_ENTITYREF_NO_NAME, "riferimento a entità senza nome"},
    {XML_ERR_ENTITYREF_SEMICOL_MISSING, "manca il ';' che chiude il riferimento a un'entità"},
    {XML_ERR_UNDECLARED_ENTITY, "l'entità '{1}' non è dichiarata"},
    {XML_WAR_UNDECLARED_ENTITY, "l'entità '{1}' non è dichiarata"},
    {XML_ERR_UNPARSED_ENTITY, "riferimento all'entità non analizzabile '{1}'"},
    {XML_ERR_ENTITY_IS_EXTERNAL, "riferimento all'entità esterna '{1}' in un valore di attributo"},
    {XML_ERR_UNKNOWN_ENCODING, "codifica dei caratteri sconosciuta"},
    {XML_ERR_UNSUPPORTED_ENCODING, "codifica dei caratteri non supportata: {1}"},
    {XML_ERR_STRING_NOT_STARTED, "manca la virgoletta che apre un valore"},
    {XML_ERR_STRING_NOT_CLOSED, "manca la virgoletta che chiude un valore"},
    {XML_ERR_NS_DECL_ERROR, "dichiarazione di namespace non valida"},
    {XML_ERR_LT_IN_ATTRIBUTE, "il carattere '<' non è ammesso nel valore di un attributo"},
    {XML_ERR_ATTRIBUTE_NOT_STARTED, "il valore dell'attributo non è tra virgolette"},
    {XML_ERR_ATTRIBUTE_NOT_FINISHED, "manca la virgoletta che chiude il valore di un attributo"},
    {XML_ERR_ATTRIBUTE_WITHOUT_VALUE, "l'attributo {1} non ha un valore"},
    {XML_ERR_ATTRIBUTE_REDEFINED, "l'attributo {1} è ripetuto"},
    {XML_ERR_LITERAL_NOT_STARTED, "manca la virgoletta che apre un letterale"},
    {XML_ERR_LITERAL_NOT_FINISHED, "manca la virgoletta che chiude un letterale"},
    {XML_ERR_COMMENT_NOT_FINISHED, "un commento non è chiuso"},
    {XML_ERR_PI_NOT_STARTED, "istruzione di elaborazione senza nome"},
    {XML_ERR_PI_NOT_FINISHED, "un'istruzione di elaborazione non è chiusa"},
    {XML_ERR_DOCTYPE_NOT_FINISHED, "la dichiarazione DOCTYPE non è chiusa"},
    {XML_ERR_MISPLACED_CDATA_END, "la sequenza ']]>' non è ammessa nel testo"},
    {XML_ERR_CDATA_NOT_FINISHED, "una sezione CDATA non è chiusa"},
    {XML_ERR_RESERVED_XML_NAME, "la dichiarazione XML non è all'inizio del documento"},
    {XML_ERR_SPACE_REQUIRED, "manca uno spazio"},
    {XML_ERR_NAME_REQUIRED, "manca un nome"},
    {XML_ERR_URI_REQUIRED, "manca un indirizzo (URI)"},
    {XML_ERR_LT_REQUIRED, "manca un '<'"},
    {XML_ERR_GT_REQUIRED, "manca il '>' che chiude un tag"},
    {XML_ERR_LTSLASH_REQUIRED, "manca il tag di chiusura"},
    {XML_ERR_EQUAL_REQUIRED, "manca il '=' dopo il nome di un attributo"},
    {XML_ERR_TAG_NAME_MISMATCH, "il tag di chiusura </{2}> non chiude l'elemento <{1}> aperto alla riga {n}"},
    {XML_ERR_TAG_NOT_FINISHED, "il documento finisce prima di chiudere l'elemento <{1}> aperto alla riga {n}"},
    {XML_ERR_STANDALONE_VALUE, "valore di standalone non valido"},
    {XML_ERR_ENCODING_NAME, "nome di codifica non valido"},
    {XML_ERR_HYPHEN_IN_COMMENT, "la sequenza '--' non è ammessa in un commento"},
    {XML_ERR_INVALID_ENCODING, "il testo non è nella codifica dichiarata"},
    {XML_ERR_CONDSEC_INVALID, "sezione condizionale non valida"},
    {XML_ERR_VALUE_REQUIRED, "manca un valore"},
    {XML_ERR_NOT_WELL_BALANCED, "i tag di apertura e di chiusura non si corrispondono"},
    {XML_ERR_EXTRA_CONTENT, "contenuto in più dopo la fine di un'entità"},
    {XML_ERR_ENTITY_LOOP, "un'entità rimanda a se stessa o si espande oltre misura"},
    {XML_ERR_ENTITY_BOUNDARY, "un'entità non contiene elementi completi"},
    {XML_ERR_INVALID_URI, "indirizzo (URI) non valido"},
    {XML_ERR_URI_FRAGMENT, "l'indirizzo (URI) di un'entità ha un frammento"},
    {XML_ERR_NO_DTD, "il documento non ha dichiarazioni"},
    {XML_ERR_VERSION_MISSING, "manca la versione nella dichiarazione XML"},
    {XML_ERR_NAME_TOO_LONG, "un nome è troppo lungo"},
    {XML_ERR_USER_STOP, "lettura interrotta"},
    {XML_ERR_UNKNOWN_VERSION, "versione XML sconosciuta"},
    {XML_NS_ERR_UNDEFINED_NAMESPACE, "il prefisso di namespace {1} non è dichiarato"},
    {XML_NS_ERR_QNAME, "nome con prefisso non valido"},
    {XML_NS_ERR_ATTRIBUTE_REDEFINED, "l'attributo {1} è ripetuto nello stesso namespace"},
    {XML_NS_ERR_EMPTY, "dichiarazione di namespace vuota"},
    {XML_NS_ERR_COLON, "nome con più di un prefisso"},
};

std::string filled(std::string_view text, const xmlError& e) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '{' && i + 2 < text.size() && text[i + 2] == '}') {
            const char k = text[i + 1];
            if (k == '1') out += e.str1 ? e.str1 : "";
            else if (k == '2') out += e.str2 ? e.str2 : "";
            else out += std::to_string(e.int1);
            i += 2;
            continue;
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string parseReason(const xmlError& e) {
    if (e.code == XML_ERR_INTERNAL_ERROR && e.message && std::string_view(e.message).find("depth") != std::string_view::npos)
        return "gli elementi sono annidati troppo in profondità";
    if (e.code == XML_ERR_INVALID_CHAR && e.message && std::string_view(e.message).find("UTF-8") != std::string_view::npos)
        return "il testo non è in UTF-8 valido (la dichiarazione XML può indicarne la codifica)";
    for (const Row& r : kReasons)
        if (r.code == e.code) return filled(r.text, e);
    return "errore di sintassi XML (numero " + std::to_string(e.code) + " del parser)";
}

}  // namespace orv::xml::detail
