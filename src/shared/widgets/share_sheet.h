#pragma once

#include <QCoroTask>
#include <QString>

class LinkLauncher;
class QUrl;
class QWidget;

enum class CanalDePartage { whatsapp, sms, email };

// The link that hands `text` to WhatsApp, SMS or e-mail. Every character but the unreserved ones is
// percent-encoded, so that "%", "+", "&" and line breaks arrive as typed.
QUrl lienDePartage(CanalDePartage canal, const QString& text, const QString& subject = {});

// The desktop's share sheet for a plain text: copy it, or hand it to WhatsApp, SMS or e-mail through
// their links through `links`. False when it cannot be opened (no navigator holds `context`) or when the
// chosen link could not be opened.
QCoro::Task<bool> partagerTexte(QWidget* context, LinkLauncher& links, QString text, QString subject);

// The share sheet for a text; when it fails, the snack bar "Impossible d'ouvrir le partage pour le moment."
// while `context` is shown.
QCoro::Task<> partagerTexteOuSignaler(QWidget* context, LinkLauncher& links, QString text, QString subject);
