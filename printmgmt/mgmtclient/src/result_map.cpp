/*
 * Maps a toolkit code to the client's code with one switch. Two codes also need the HTTP status:
 * -701 picks among three results, and -720 hands the status to map_status, which tries exact
 * statuses before ranges.
 */
#include "result_map.h"

namespace NVxmi::detail {
namespace {

// An HTTP status the toolkit left unmapped (-720).
long map_status(long s) {
  switch (s) {
    case 301: case 302: case 303: case 307: case 404: return -606;
    case 401: case 407: return -622;
    case 403: return -605;
    case 405: return -607;
    case 408: return -608;
    case 409: return -609;
    case 410: return -610;
    case 413: return -611;
    case 414: return -612;
    case 500: return -601;
    case 501: return -614;
    case 502: return -615;
    case 503: return -616;
    case 504: return -617;
    case 505: return -618;
    default: break;
  }
  // The ranges see just the statuses the switch left over: 418 gives -603, while 404 has already
  // answered -606.
  if (s >= 300 && s <= 399) return -602;
  if (s >= 400 && s <= 499) return -603;
  if (s >= 500 && s <= 599) return -613;
  // Reached for a status outside 300 to 599, such as 0.
  return -622;
}

}  // namespace

long map_toolkit_error(long code, long http_status, bool report_unauthorized) {
  // Must stand before the switch, which would answer -622 for -721.
  if (report_unauthorized && code == -721) return -604;
  switch (code) {
    case -930: return -9999;
    case -901: return -601;
    case -900: case -707: case -706: case -700: return -600;
    case -750: return -670;
    case -749: return -10;
    case -748: return -641;
    case -733: case -712: case -711: return -628;
    case -732: case -722: case -710: return -606;
    case -721: case -719: case -717: return -622;
    case -718: return -640;
    case -716: case -715: return -620;
    case -714: return -650;
    case -713: return -639;
    case -709: return -624;
    case -708: return -607;
    case -705: return -619;
    case -704: return -626;
    case -703: case -702: return -613;
    case -701: return http_status == 408 ? -608 : http_status == 504 ? -617 : -637;
    case -720: return map_status(http_status);
    default: break;
  }
  // 0 and -3 pass through unchanged; -11 becomes -9999.
  return code >= -10 ? code : -9999;
}

}  // namespace NVxmi::detail
