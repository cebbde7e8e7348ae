// The picture under the file manager's cursor: a small preview after half a second, or the full screen.
#pragma once

#include <string>

// The preview of the picture under the file manager's cursor, once the cursor has rested on it.
void Popup_RequestImagePreview();
bool Popup_IsImagePreviewDue();  // the cursor has rested long enough
void Popup_DrawImagePreview(const std::string& path);
void Popup_CloseImagePreview();

bool Popup_ShowFullImage(const std::string& path);  // false when the file is no picture
bool Popup_IsFullImageShown();
void Popup_CloseFullImage();
