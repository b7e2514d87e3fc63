<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>Lien de l'application</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>Connexion</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>Configuration…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>Le code est incorrect ou a expiré.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>Tous les serveurs…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>Ouvrir à la connexion</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>Acheter un VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>Copier le lien de l'application</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>Copier le code d'accès</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>Copier l'adresse IP</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>Copier le journal</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>Se connecter</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>Se déconnecter</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>Ouvrir le dossier des journaux</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>Mémoriser le code</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>Afficher le code d'accès sous forme de code QR</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>Le trousseau est resté verrouillé : vous pouvez vous connecter, mais le mot de passe VPN ne sera pas conservé après avoir quitté.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>Voulez-vous vraiment vous déconnecter ?</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>Impossible de charger la liste des serveurs. Nouvelle tentative…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>Le certificat du service a été refusé, rien n'a donc été envoyé. Quelqu'un intercepte peut-être la connexion.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>Le service rencontre un problème. Veuillez réessayer plus tard.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>Votre session a pris fin : le service ne l'a pas renouvelée. Le code a peut-être expiré ou est utilisé sur trop d'appareils. Veuillez vous reconnecter.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>Cet utilisateur n'est pas autorisé à gérer les connexions VPN sur cet ordinateur.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>Le serveur VPN n'a pas accepté l'identification. Veuillez réessayer plus tard ou contacter l'assistance.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>Aucun service VPN utilisable par Ulvex VPN n'est installé. Veuillez installer le module strongSwan de NetworkManager (network-manager-strongswan).</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>Le serveur VPN n'a pas pu prouver son identité, la connexion n'a donc pas été établie. Veuillez essayer un autre emplacement.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>Le trousseau est verrouillé : le mot de passe VPN n'a pas pu être lu. Déverrouillez le trousseau lorsqu'il le demande, puis reconnectez-vous.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>Aucun trousseau n'est en cours d'exécution : le mot de passe VPN n'a pas pu être lu. Reconnectez-vous pour le fournir à nouveau pour cette session.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>Le serveur VPN a refusé la connexion. Veuillez essayer un autre emplacement.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>Le serveur VPN a refusé la connexion ou n'a pas pu prouver son identité, la connexion n'a donc pas été établie. Veuillez essayer un autre emplacement.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>Le mot de passe VPN n'a pas pu être lu dans le trousseau. Veuillez déverrouiller le trousseau et réessayer.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>Le serveur VPN ne répond pas. Veuillez vérifier votre connexion Internet ou essayer un autre emplacement.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>Le service VPN du système n'est pas démarré. Veuillez le démarrer et réessayer.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>Démarrer Ulvex VPN automatiquement à l'ouverture de votre session.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>Code d'accès copié</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>Veuillez saisir votre code d'accès.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>Connexion…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>Connexion impossible. Veuillez vérifier votre connexion Internet et réessayer.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>copié</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>La réponse du serveur n'a pas pu être lue. Veuillez réessayer plus tard.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>La requête n'a pas pu être préparée. Veuillez réessayer.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>Masquer Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>Saisissez le code d'accès</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>Adresse IP copiée</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>Journal copié</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>Aucune connexion Internet. Veuillez vérifier votre réseau et réessayer.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Quitter</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>Remplir automatiquement votre code d'accès lors de votre prochaine connexion.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>La requête a expiré. Veuillez réessayer.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>Le serveur est indisponible. Veuillez réessayer plus tard.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>Afficher %1</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>Connexion…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>Déconnexion…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>Étape %1 sur 2 : %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>Reconnexion…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>Assistance</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>Une erreur s'est produite lors du traitement de la requête. Veuillez réessayer plus tard.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>L'ouverture à la connexion n'a pas pu être modifiée : l'entrée de démarrage automatique dans %1 n'a pas pu être écrite.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>Bloquer le trafic quand le VPN est désactivé</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>Le code contient des caractères qui ne peuvent pas en faire partie. Veuillez le saisir à nouveau.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>Type de connexion</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>Connecter</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>Journal de connexion</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>Saisissez un code d'accès valide pour continuer.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>Favoris</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>Favori : %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>Tous les serveurs</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>Choisissez parmi 100+ serveurs dans le monde entier et profitez d'une vitesse et d'une confidentialité premium.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>Aucun trousseau n'est disponible : vous pouvez vous connecter, mais la connexion ne sera pas mémorisée après la fermeture.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>Vous n'avez pas encore de code d'accès ? Achetez-en un et naviguez en toute sécurité en quelques minutes.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>Ce code d'accès n'existe pas. Veuillez le vérifier et réessayer.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>premium</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>Ce code est trop long pour être affiché en QR code. Copiez-le plutôt.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>Temps restant : %1 j %2 h</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>sécurisée</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>en toute sécurité</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>Choisissez un emplacement</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>Choisir un serveur</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>Naviguez sur le Web en toute sécurité</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>non sécurisée</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>Votre code d'accès</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>Votre adresse IP</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>Votre emplacement</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>Votre session a expiré. Veuillez vous reconnecter.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>Déconnecter</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>Une erreur inconnue s'est produite. Veuillez réessayer.</translation>
    </message>
</context>
</TS>
