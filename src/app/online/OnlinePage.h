// The online page of the main window: the status line, the result list of five columns
// (the address column kept at width 0) and the pager, whose buttons take their places from
// the one before.
#pragma once

namespace sonivex {

void buildOnlinePage();

}  // namespace sonivex
