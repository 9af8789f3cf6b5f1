// Two radio buttons whose ids are not consecutive, exchanged as 0 (the first checked)
// or 1 (the second).
#pragma once

class CDataExchange;

void DDX_RadioPair(CDataExchange* dx, int firstId, int secondId, int& value);
