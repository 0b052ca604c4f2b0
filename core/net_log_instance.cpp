#include <iostream>  // the standard streams exist before the log may report to them

#include "core/net_log.h"

namespace core {

// In a file of its own so that only programs that write the network log
// create "syslog.log" when they start.
LogStream TheSysLog;

}  // namespace core
