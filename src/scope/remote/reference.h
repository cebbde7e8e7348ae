// The command reference of docs/remote.md, made from the command table.
#pragma once

#include <string>

std::string Scpi_CommandReference();
