#pragma once

class QDialog;
class QVBoxLayout;

// The column of one of the application's dialogs: 24 pixels of padding at its
// sides and top, 16 under its closing row, and 16 between its parts.
QVBoxLayout* dialogColumn(QDialog& dialog);
