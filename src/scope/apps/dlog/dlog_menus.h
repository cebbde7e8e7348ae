// The data log's menus and the list of the instrument's own applications.
#pragma once

void Dlog_RegisterMenus();
