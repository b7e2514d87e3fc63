<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>Uygulama bağlantısı</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>Bağlantı</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>Yapılandırılıyor…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>Kod yanlış veya süresi dolmuş.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>Tüm sunucular…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>Oturum açılınca başlat</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>Geri</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>VPN satın al</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>Kapat</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>Uygulama bağlantısını kopyala</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>Erişim kodunu kopyala</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>IP adresini kopyala</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>Günlüğü kopyala</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>Giriş yap</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>Oturumu kapat</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>Günlük klasörünü aç</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>Kodu hatırla</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>Erişim kodunu QR kodu olarak göster</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>İptal</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>Anahtarlık kilitli kaldı: bağlanabilirsiniz, ancak VPN parolası çıktıktan sonra hatırlanmayacak.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>Oturumu kapatmak istediğinizden emin misiniz?</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>Sunucu listesi yüklenemedi. Yeniden deneniyor…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>Hizmetin sertifikası reddedildi, bu yüzden hiçbir şey gönderilmedi. Bağlantı birileri tarafından dinleniyor olabilir.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>Hizmette bir sorun var. Lütfen daha sonra yeniden deneyin.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>Oturumunuz sona erdi: hizmet oturumu yenilemedi. Kodun süresi dolmuş ya da çok fazla cihazda kullanılıyor olabilir. Lütfen yeniden giriş yapın.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>Bu kullanıcı bu bilgisayarda VPN bağlantılarını yönetemez.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>VPN sunucusu girişi kabul etmedi. Lütfen daha sonra tekrar deneyin veya destek ekibiyle iletişime geçin.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>Ulvex VPN'in kullanabileceği bir VPN hizmeti kurulu değil. Lütfen NetworkManager için strongSwan eklentisini (network-manager-strongswan) kurun.</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>VPN sunucusu kimliğini kanıtlayamadı, bu yüzden bağlantı kurulmadı. Lütfen başka bir konum deneyin.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>Anahtarlık kilitli, bu nedenle VPN parolası okunamadı. Lütfen istendiğinde anahtarlığın kilidini açın ve tekrar bağlanın.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>Çalışan bir anahtarlık yok, bu nedenle VPN parolası okunamadı. Bu oturum için yeniden iletmek üzere lütfen tekrar bağlanın.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>VPN sunucusu bağlantıyı reddetti. Lütfen başka bir konum deneyin.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>VPN sunucusu bağlantıyı reddetti veya kimliğini kanıtlayamadı, bu yüzden bağlantı kurulmadı. Lütfen başka bir konum deneyin.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>VPN parolası anahtarlıktan okunamadı. Lütfen anahtarlığın kilidini açıp tekrar deneyin.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>VPN sunucusu yanıt vermiyor. Lütfen internet bağlantınızı kontrol edin veya başka bir konum deneyin.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>Sistemin VPN hizmeti çalışmıyor. Lütfen hizmeti başlatıp tekrar deneyin.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>Bilgisayarınızda oturum açtığınızda Ulvex VPN uygulamasını otomatik olarak başlat.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>Erişim kodu kopyalandı</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>Lütfen erişim kodunuzu girin.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>Bağlanıyor…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>Bağlanılamıyor. Lütfen internet bağlantınızı kontrol edip tekrar deneyin.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>kopyalandı</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>Sunucunun yanıtı okunamadı. Lütfen daha sonra tekrar deneyin.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>İstek hazırlanamadı. Lütfen tekrar deneyin.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>Ulvex VPN uygulamasını gizle</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>Erişim kodunu girin</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>IP adresi kopyalandı</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>Günlük kopyalandı</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>İnternet bağlantısı yok. Lütfen ağınızı kontrol edip tekrar deneyin.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Çık</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>Bir sonraki girişinizde erişim kodunuzu otomatik olarak doldur.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>İstek zaman aşımına uğradı. Lütfen tekrar deneyin.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>Sunucu kullanılamıyor. Lütfen daha sonra tekrar deneyin.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>%1 uygulamasını göster</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>Bağlanıyor…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>Bağlantı kesiliyor…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>Adım %1 / 2: %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>Yeniden bağlanıyor…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>Destek</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>İstek işlenirken bir sorun oluştu. Lütfen daha sonra tekrar deneyin.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>Oturum açılınca başlatma ayarı değiştirilemedi: %1 içindeki otomatik başlatma girdisi yazılamadı.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>VPN kapalıyken trafiği engelle</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>Kod, içinde bulunamayacak karakterler içeriyor. Lütfen yeniden yazın.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>Bağlantı türü</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>Bağlan</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>Bağlantı günlüğü</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>Devam etmek için geçerli bir erişim kodu girin.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>Favoriler</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>Favori: %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>Tüm sunucular</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>Dünya genelinde 100+ sunucu arasından seçim yapın, premium hız ve gizliliğin keyfini çıkarın.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>Kullanılabilir bir anahtarlık yok: giriş yapıp bağlanabilirsiniz, ancak çıkıştan sonra giriş hatırlanmaz.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>Henüz erişim kodunuz yok mu? Bir tane satın alın ve birkaç dakika içinde internette güvenle gezinin.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>Bu erişim kodu mevcut değil. Lütfen kontrol edip tekrar deneyin.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>premium</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>Bu kod QR kod olarak gösterilemeyecek kadar uzun. Bunun yerine kopyalayın.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>Kalan süre: %1 gün %2 sa</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>güvende</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>güvenle</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>Konum seçin</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>Sunucu seçin</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>Ayarlar</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>İnternette güvenle gezinin</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>güvende değil</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>Erişim kodunuz</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>IP adresiniz</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>Konumunuz</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>Oturumunuzun süresi doldu. Lütfen tekrar giriş yapın.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>Bağlantıyı kes</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>Bilinmeyen bir hata oluştu. Lütfen tekrar deneyin.</translation>
    </message>
</context>
</TS>
