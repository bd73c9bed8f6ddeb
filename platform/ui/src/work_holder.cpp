#include "fd/work_holder.h"

namespace fd::ui {

WorkHolder::~WorkHolder() = default;

}  // namespace fd::ui
