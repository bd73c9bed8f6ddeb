// SOAP faults as the management-service client hands them out.
//
// IFault: the fault of a whole request (an operation answered -601); the
// caller that receives it ends it with release().  IFaultDetail: the fault
// of one item inside an otherwise successful answer, with its reasons;
// owned by the record or list that holds it.  Narrow texts are UTF-8, wide
// texts wchar_t; a getter answers null when there is no text (and a narrow
// getter also when the text cannot be given in UTF-8).
//
// The virtual operations are declared in the order callers rely on; do not
// reorder them.  The objects are not changed after they are made.
#pragma once

#include <IPmcPtrList.h>

namespace NVxmi {

class IFault {
 public:
  // The kind of fault, from the fault code's text.
  enum ECode : long {
    kCodeNone = 0,
    kVersionMismatch = 1,
    kMustUnderstand = 2,
    kClient = 3,
    kServer = 4,
  };
  // The management service's own reason.
  enum ESubCode : long {
    kSubCodeNone = 0,
    kSubCodeUnknown = 1,
    kUnauthorizedUser = 2,
    kInvalidMessage = 3,
    kTooLongMessage = 4,
    kNotSupported = 5,
    kServiceIsNotWorking = 6,
    kServiceIsProcessing = 7,
    kNextServiceNotRespond = 8,
    kTooLongResponse = 9,
    kSystemIsLocked = 10,
    kNotFound = 11,
    kInstanceAlreadyExists = 12,
    kInvalidOperation = 13,
    kResourceLimitExceeded = 14,
    kResourceLocked = 15,
    kInternalError = 16,
    kConfigurationError = 17,
    kDecryptionFailed = 18,
  };

  virtual ECode get_code() const = 0;                // 1
  virtual ESubCode get_subcode() const = 0;          // 2
  virtual const char* get_reason() const = 0;        // 3: the fault string
  virtual const char* get_detail() const = 0;        // 4: all text of the detail
  virtual const wchar_t* get_reason_w() const = 0;   // 5
  virtual const wchar_t* get_detail_w() const = 0;   // 6
  virtual void release() = 0;                        // 7

 protected:
  virtual ~IFault() = default;                       // 8
};

// One reason of a fault detail: a text and its language.
class IFaultReason {
 public:
  virtual const char* get_text() const = 0;          // 1
  virtual const wchar_t* get_text_w() const = 0;     // 2
  virtual void set_text(const char* text) = 0;       // 3: null unsets
  virtual void set_text_w(const wchar_t* text) = 0;  // 4
  virtual void release() = 0;                        // 5
  virtual const char* get_lang() const = 0;          // 6: null while unset

 protected:
  virtual ~IFaultReason() = default;                 // 7

 public:
  virtual void set_lang(const char* lang) = 0;       // 8
};

class IFaultDetail {
 public:
  virtual const char* get_identifier() const = 0;    // 1
  virtual IFault::ECode get_code() const = 0;        // 2
  virtual IFault::ESubCode get_subcode() const = 0;  // 3
  // 4: the reasons in document order; the list stays the detail's.
  virtual IPmcPtrList<IFaultReason>* get_reasons() const = 0;
  virtual void release() = 0;                        // 5

 protected:
  virtual ~IFaultDetail() = default;                 // 6
};

}  // namespace NVxmi
