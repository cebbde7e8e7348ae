// The picture under the file manager's cursor: a small preview after half a second, or the full screen.
#pragma once

#include <string>

void Popup_RequestImagePreview(const std::string& path);
bool Popup_IsImagePreviewDue();  // the cursor has rested long enough
void Popup_DrawImagePreview();
void Popup_CloseImagePreview();

bool Popup_ShowFullImage(const std::string& path);  // false when the file is no picture
bool Popup_IsFullImageShown();
void Popup_CloseFullImage();
