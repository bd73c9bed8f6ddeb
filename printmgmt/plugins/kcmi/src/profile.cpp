// The channel profile: the channel index of a channel type on one model.
#include "CPmdChannelProfile.h"

#include "IPmdObject.h"

long CPmdChannelProfile::get_channel_index(NPmdChannelType::ECode type, const char** index) const {
  if (index == nullptr) return NPmdResult::BAD_ARGUMENT;
  for (const CCannelTypeIndex* row = m_table; row != nullptr && row->type != NPmdChannelType::END; ++row) {
    if (row->type == type) {
      *index = row->index;
      return 0;
    }
  }
  *index = "";
  return NPmdResult::NOT_SUPPORTED;
}
