<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>App-Link</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>Wird konfiguriert …</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>Der Code ist falsch oder abgelaufen.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>Alle Server…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>Autostart</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>VPN kaufen</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>App-Link kopieren</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>Zugangscode kopieren</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>IP-Adresse kopieren</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>Protokoll kopieren</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>Anmelden</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>Abmelden</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>Protokollordner öffnen</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>Code merken</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>Zugangscode als QR-Code anzeigen</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>Der Schlüsselbund blieb gesperrt: Sie können sich verbinden, aber das VPN-Passwort wird nach dem Beenden nicht gespeichert.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>Möchten Sie sich wirklich abmelden?</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>Die Serverliste konnte nicht geladen werden. Neuer Versuch läuft…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>Das Zertifikat des Dienstes wurde abgelehnt, daher wurde nichts gesendet. Möglicherweise wird die Verbindung abgefangen.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>Der Dienst hat gerade Probleme. Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>Ihre Sitzung wurde beendet: Der Dienst hat sie nicht verlängert. Der Code ist vielleicht abgelaufen oder auf zu vielen Geräten in Gebrauch. Bitte melden Sie sich erneut an.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>Dieser Benutzer darf auf diesem Computer keine VPN-Verbindungen verwalten.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>Der VPN-Server hat die Anmeldung nicht angenommen. Bitte versuchen Sie es später erneut oder wenden Sie sich an den Support.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>Es ist kein VPN-Dienst installiert, den Ulvex VPN nutzen kann. Bitte installieren Sie das strongSwan-Plugin von NetworkManager (network-manager-strongswan).</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>Der VPN-Server konnte seine Identität nicht nachweisen, daher wurde keine Verbindung hergestellt. Bitte wählen Sie einen anderen Standort.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>Der Schlüsselbund ist gesperrt, daher konnte das VPN-Passwort nicht gelesen werden. Bitte entsperren Sie den Schlüsselbund, wenn er danach fragt, und verbinden Sie sich erneut.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>Es läuft kein Schlüsselbund, daher konnte das VPN-Passwort nicht gelesen werden. Bitte verbinden Sie sich erneut, um es für diese Sitzung neu zu übernehmen.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>Der VPN-Server hat die Verbindung abgelehnt. Bitte wählen Sie einen anderen Standort.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>Der VPN-Server hat die Verbindung abgelehnt oder konnte seine Identität nicht nachweisen, daher wurde keine Verbindung hergestellt. Bitte wählen Sie einen anderen Standort.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>Das VPN-Passwort konnte nicht aus dem Schlüsselbund gelesen werden. Bitte entsperren Sie den Schlüsselbund und versuchen Sie es erneut.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>Der VPN-Server antwortet nicht. Bitte überprüfen Sie Ihre Internetverbindung oder wählen Sie einen anderen Standort.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>Der VPN-Dienst des Systems läuft nicht. Bitte starten Sie ihn und versuchen Sie es erneut.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>Ulvex VPN automatisch starten, wenn Sie sich am Computer anmelden.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>Zugangscode kopiert</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>Bitte geben Sie Ihren Zugangscode ein.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>Verbindung wird hergestellt …</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>Verbindung nicht möglich. Bitte überprüfen Sie Ihre Internetverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>kopiert</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>Die Antwort des Servers konnte nicht gelesen werden. Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>Die Anfrage konnte nicht erstellt werden. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>Ulvex VPN ausblenden</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>Zugangscode eingeben</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>IP-Adresse kopiert</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>Protokoll kopiert</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>Keine Internetverbindung. Bitte überprüfen Sie Ihr Netzwerk und versuchen Sie es erneut.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>Ihr Zugangscode wird bei der nächsten Anmeldung automatisch eingetragen.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>Zeitüberschreitung bei der Anfrage. Bitte versuchen Sie es erneut.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>Der Server ist nicht erreichbar. Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>%1 anzeigen</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>Verbindung wird aufgebaut …</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>Verbindung wird getrennt …</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>Schritt %1 von 2: %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>Verbindung wird wiederhergestellt …</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>Bei der Verarbeitung der Anfrage ist ein Fehler aufgetreten. Bitte versuchen Sie es später erneut.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>Der Autostart konnte nicht geändert werden: Der Autostart-Eintrag in %1 ließ sich nicht schreiben.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>Datenverkehr blockieren, wenn das VPN aus ist</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>Der Code enthält Zeichen, die nicht dazugehören können. Bitte geben Sie ihn erneut ein.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>Verbindungstyp</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>Verbindungsprotokoll</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>Geben Sie einen gültigen Zugangscode ein, um fortzufahren.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>Favoriten</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>Favorit: %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>Alle Server</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>Wählen Sie aus 100+ Servern weltweit und genießen Sie Premium-Geschwindigkeit und Privatsphäre.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>Kein Schlüsselbund verfügbar: Sie können sich anmelden und verbinden, aber die Anmeldung wird nach dem Beenden nicht gespeichert.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>Noch keinen Zugangscode? Kaufen Sie einen und surfen Sie in wenigen Minuten sicher.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>Diesen Zugangscode gibt es nicht. Bitte überprüfen Sie ihn und versuchen Sie es erneut.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>Premium</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>Dieser Code ist zu lang für einen QR-Code. Kopieren Sie ihn stattdessen.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>Verbleibend: %1 T. %2 Std.</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>geschützt</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>sicher</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>Standort wählen</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>Server auswählen</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>Surfen Sie sicher im Internet</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>ungeschützt</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>Ihr Zugangscode</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>Ihre IP-Adresse</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>Ihr Standort</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>Ihre Sitzung ist abgelaufen. Bitte melden Sie sich erneut an.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>Trennen</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>Ein unbekannter Fehler ist aufgetreten. Bitte versuchen Sie es erneut.</translation>
    </message>
</context>
</TS>
