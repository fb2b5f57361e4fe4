#pragma once

class QWidget;

// A browser view on the shared profile, showing a blank page.
QWidget *createSharedWebView(QWidget *parent);
