// The part of a UI turn that lets every subsystem serve its requests.
#pragma once

// Calls each service once. The order matters: closing comes before erasing, and erasing before painting.
void Sys_RunUiServices();
