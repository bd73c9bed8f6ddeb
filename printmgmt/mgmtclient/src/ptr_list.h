// The client's pointer lists: the printer-management line's list with the
// element policies the client needs.  Texts pushed into a text list are
// copied (the caller's strings stay the caller's); objects pushed into an
// object list belong to the list, which ends them with release().
#pragma once

#include <IPmcPtrList.h>

namespace NVxmi::detail {

template <class T>
using CPtrList = CPmcPtrList<T>;

// Copies of narrow or wide texts.
template <class Ch>
using CTextCopyPolicy = CPmcTextCopyPolicy<Ch>;

// Objects taken over by the list and ended with their release().
template <class T>
using CReleasePolicy = CPmcAdoptPolicy<T, PmcReleaseElement>;

// A new empty list of objects the list releases; null when out of memory.
template <class T>
IPmcPtrList<T>* create_release_list() {
  return pmc_create_ptr_list<T>(CReleasePolicy<T>::instance());
}

// A new empty list of copied texts; null when out of memory.
template <class Ch>
IPmcPtrList<const Ch>* create_text_list() {
  return pmc_create_ptr_list<const Ch>(CTextCopyPolicy<Ch>::instance());
}

}  // namespace NVxmi::detail
