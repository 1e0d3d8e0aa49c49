#pragma once
// What the program starts for a hamlib daemon: the model, from the list the
// daemon's "-l" option prints (read in the background) with a filter line that
// narrows it as one types, and the device's speed. The controls are named after
// prefix: "<prefix>ModelFilter", "<prefix>Model" (the list; the first row, 0,
// starts no daemon), "<prefix>Speed".

#include "daemonsetup.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QLineEdit;
class QListWidget;
class QProcess;

namespace vellum {

class TDaemonChooser : public QWidget {
    Q_OBJECT
public:
    TDaemonChooser(DaemonKind kind, const QString &prefix, QWidget *parent = nullptr);
    ~TDaemonChooser() override;
    void Show(const DaemonSettings &settings);
    /// The settings shown; the address stays as Show gave it.
    DaemonSettings Settings() const;
    /// Whether the model list has been read.
    bool ModelsRead() const { return m_read; }

signals:
    void modelsRead();

private:
    void listRead();
    void showModels();

    DaemonSettings m_settings;
    std::vector<DaemonModel> m_models;
    QProcess *m_lister;
    QLineEdit *m_filter;
    QListWidget *m_list;
    QComboBox *m_speed;
    bool m_read = false;
};

} // namespace vellum
