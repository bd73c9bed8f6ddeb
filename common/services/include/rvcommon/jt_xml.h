// jt_xml: checks a job-template document before batch creation makes job
// templates from it, reads and rewrites the device-type OIDs it targets, lists
// its steps and reads or sets single values.
//
// Elements and attributes are matched by qualified name exactly ("jt:Smtp"),
// each time the first match in document order of a deep search from the root
// element or from the element named.  Elements created here are in the
// job-template namespace (fd::product::maker_namespace).  Results are
// csv_error_code.  Failures inside the XML layer raise fd::xml::ComError and
// are not caught here.  Texts handed out point into the wrapper's buffer.
#pragma once

#include <rvcommon_export.h>
#include <rvcommon/cell.h>
#include <rvcommon/qvstd_xml.h>

#include <mfcstd/CString.h>

#include <string>
#include <vector>

// The destinations found by the count check.
enum jt_node_type : int {
  jt_node_smb = 0,       // a file transfer whose repository begins "smb:"
  jt_node_mail = 1,      // a mail destination below "jt:Destinations"
  jt_node_smb_mail = 2,  // one of each
};

// What the count check saw of the destinations; only ever set to true by it.
struct node_info {
  bool any_destination = false;
  bool no_folder_name = false;
  bool smb_host = false;
  bool smb_share = false;
  bool no_document_name = false;
  bool no_operator_name = false;
  bool no_password = false;
  bool mail_address = false;
  bool no_subject = false;
  bool no_comment = false;
};

// The steps of a template: kinds (0 to 9) and value texts in step.
struct taskline_struct {
  csv_row_col values;
  std::vector<int> kinds;
  int count = 0;
};

class RVCOMMON_EXPORT jt_xml : public qvstd::xml {
 public:
  // Template files larger than this are refused.
  static constexpr long long kMaxFileSize = 3145728;  // 3 MiB
  // The step kinds of read_jt_contents, by position.
  static const char* const kContentPaths[10];

  jt_xml();
  ~jt_xml() override;

  jt_node_type get_node_type() const { return m_node_type; }
  const node_info& get_node_info() const { return m_node_info; }

  // Profile, destinations, operator inputs and keywords in this order; the
  // first failure (36, 29, 31, 32, 33, 51).  Rewrites the keyword list when
  // every check passes.
  csv_error_code jt_validate();
  // 37 when the file's status cannot be read, 39 when it is larger than
  // kMaxFileSize, else 0.
  csv_error_code jt_size_validate(const mfcstd::CString& path);
  csv_error_code profile_validate();
  csv_error_code nodecount_validate();
  csv_error_code operatorinput_validate();
  csv_error_code keyword_validate();
  csv_error_code get_nodes_count(jt_node_type kind, int& count);
  void count_jtnode_pair(IXMLDOMNode node, const char* parent_name, const char* child_name, int& count,
                         jt_node_type kind);
  void get_smbinfo(IXMLDOMNode transfer, node_info& info);
  void get_mailinfo(IXMLDOMNode smtp, node_info& info);
  // Appends the texts of the "jt:MachineOID" children of
  // "jt:TargetInterpreters" to LIST; 29 when that element is missing or empty.
  csv_error_code get_device_oid(csv_row_col& list);
  // Makes OID the one device type the template targets.
  csv_error_code update_oid(const char* oid);
  // Writes KEYWORD into the keyword element the last successful keyword
  // check made in the current document; raises ComError when there is none.
  csv_error_code set_keyword(const char* keyword);
  const char* get_jtnode_attribute(const char* element, const char* attribute);

  // The template's steps: for each kind in order, the selected nodes in
  // document order, leaving out those inside "jt:Invoke" and a "jt:Print"
  // of "jt:Permission".
  void read_jt_contents(taskline_struct& contents);
  bool set_jtnode_attribute(const char* element, const char* attribute, const char* value);
  const char* get_jtnode_value(const char* first, const char* second, const char* third);
  csv_error_code set_jtnode_value(const char* first, const char* second, const char* third, const char* value);
  // Sets the subject, comment or another element of the mail destination's
  // "jt:Distribute".
  csv_error_code set_address_subjectcomment(const char* element, const char* value);
  csv_error_code find_specified_node(const char* parent_name, const char* child_name, IXMLDOMNode start,
                                     IXMLDOMNode& out, jt_node_type kind);
  // Sets the first SMB file-transfer target.
  csv_error_code set_smb_node_value(const char* value);

 private:
  // The element at the end of FIRST / SECOND / THIRD, or none.
  IXMLDOMNode find_path(const char* first, const char* second, const char* third);

  jt_node_type m_node_type = jt_node_smb;
  node_info m_node_info;
  IXMLDOMNode m_keyword_node;
  unsigned m_keyword_generation = 0;
};
