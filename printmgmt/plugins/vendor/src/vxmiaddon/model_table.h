// The model table of the management-service add-on: which device models it
// serves and the service level of each.
//
// The table is product data kept in a text file, one row a line:
//   <model name> | <level>
//   <model name> | <product id> | <level>
// Fields are separated by "|" and trimmed of spaces and tabs; blank lines
// and lines starting with "#" are skipped.  Model names and product ids are
// compared byte for byte, letter case included.  A level is 1 to 7.  A row
// with a product id decides only for a device with that product id; a row
// without one decides for every device of the model.  A row that an earlier
// row always decides first (the same model without product id, or the same
// model and product id) is refused as a duplicate.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vxmiaddon {

class CModelTable {
 public:
  struct CRow {
    std::string model;
    std::string product;  // empty: decides for every product of the model
    unsigned long level = 0;
  };

  // Replaces the table by the rows of TEXT.  On a malformed text the table
  // is left empty and LINE (1-based) and ERROR tell the first fault: a
  // missing or extra field, a bad level, a duplicate row, text that is not
  // UTF-8, or no row at all.
  bool parse(std::string_view text, unsigned* line, std::string* error);
  // The same for the file PATH; a file that cannot be read gives line 0.
  bool load(const std::string& path, unsigned* line, std::string* error);

  // True when some row names MODEL.
  bool supports(const char* model) const;
  // The level of the first row that decides for MODEL and PRODUCT (a row
  // with a product id decides only when it equals PRODUCT); 0 when none.
  unsigned long level(const char* model, const char* product) const;

  const std::vector<CRow>& rows() const { return m_rows; }

 private:
  std::vector<CRow> m_rows;
};

}  // namespace vxmiaddon
