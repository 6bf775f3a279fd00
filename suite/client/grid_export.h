// The client framework's exports of a grid: the rows its data source shows
// (a clone, so the grid's position stays), written under the export folder
// (ORV_EXPORT_DIR, default "./export") as a file named after the grid:
// EsportaXLS an Excel XML spreadsheet (.xls), EsportaASCII tab-separated text
// (.txt), EsportaCSV ";"-separated values with quotes where a value needs
// them (.csv), EsportaPRN fixed-width columns (.prn); each with a heading row
// of the column names. The path written goes back in the output argument
// where the call has one. No grid, or a grid without a data source, is error
// 91 and writes nothing. A file already there is replaced only when the
// person answers Yes to the question; a file written is named in a notice.
#pragma once

#include <string>

#include "platform/com/dispatch.h"

namespace orv::client::exports {

enum class Formato { XLS, ASCII, CSV, PRN };

// Writes the grid's rows in the format; the path of the file, "" when the
// person kept the file already there.
std::string esporta(const Variant& griglia, Formato formato);

}  // namespace orv::client::exports
